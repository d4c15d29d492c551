#pragma once
// An armature's animation events for Lua: per event type, the Lua handler reference ids
// to call, in the order they were added (an id may be there more than once). Each handler
// is called with one argument, the event type as a number.
//
// The ids belong to the Lua state that was open when the first one was added; they are
// called and released only while that very state is open, never in a state opened after
// an in-process restart. Removing an id releases its reference once per occurrence; the
// dispatcher's end releases every id it still holds.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Classes/DBonesEvent.h"

struct lua_State;

namespace dbones {

class LuaEventDispatcher {
public:
    LuaEventDispatcher() = default;
    ~LuaEventDispatcher();
    LuaEventDispatcher(const LuaEventDispatcher&) = delete;
    LuaEventDispatcher& operator=(const LuaEventDispatcher&) = delete;

    // Appends handler to the list of type; returns handler.
    int addEventListener(short type, int handler);
    // Removes every occurrence of handler from the list of type.
    void removeEventListener(short type, int handler);
    bool hasEventListener(short type) const;
    // Calls the handlers of the event's type (a copy of the list: handlers may add and
    // remove listeners while it runs).
    void dispatchEvent(const EventEx& event);

    // The number of entries for type (tests).
    size_t listenerCount(short type) const;

private:
    // The state the ids belong to while it is open, else null.
    lua_State* ownState() const;
    void releaseHandler(int handler) const;

    std::map<short, std::vector<int>> m_listeners;
    uint64_t m_stateSerial = 0;
};

}  // namespace dbones
