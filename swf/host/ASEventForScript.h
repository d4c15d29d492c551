#pragma once
// The script-visible face of a Flash event during one Lua listener call: an engine object
// holding the event. It lives on the stack of the delivery; when it goes, the script bridge
// forgets the userdata made for it, so a script that kept it sees a dead object.

#include "platform/engine/Ref.h"

namespace swf {

class ASEvent;

class ASEventForScript : public engine::Ref {
public:
    // The type name scripts see.
    static constexpr const char* kTypeName = "ASEventForScript";

    explicit ASEventForScript(ASEvent* event) : m_event(event) {}

    // The event itself, owned by the player.
    ASEvent* getASEvent() const { return m_event; }

private:
    ASEvent* m_event;
};

}  // namespace swf
