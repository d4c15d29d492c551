#pragma once
// A weak list of script objects (broadcasters, the key object, loaders, timers and the
// root's per-frame list). It never keeps a member alive: members that died read as empty
// slots, which every walk clears. Slots are never compacted; a later add reuses the last
// free slot it finds, so notification order is slot order, not insertion order.

#include "swf/core/ASObject.h"
#include "swf/core/Array.h"
#include "swf/core/WeakPtr.h"

namespace swf {

class ASEnvironment;
struct EventId;
struct FunctionCall;

class Listener {
public:
    // A null object and a live member are ignored.
    void add(ASObject* object);
    // Empties every slot that refers to the object.
    void remove(ASObject* object);
    int size() const;
    // The index-th live member in slot order, or null.
    ASObject* operator[](int index) const;
    // The same with the index parsed from the text (atoi).
    ASObject* operator[](const StringI& name) const;
    // Pushes 0, 1, 2, ... one number per live member.
    void enumerate(ASEnvironment* env) const;
    // The collector's mark of every live member.
    void alive();
    // Members added or removed by the calls do not change the pass.
    void advance(float deltaSeconds);
    void notify(const EventId& id);
    // Calls the member of that name on every live member with the call's arguments, which
    // the caller has pushed (last first) on top of its environment's stack.
    void notify(const String& name, const FunctionCall& call);

    int slotCount() const { return m_slots.size(); }

private:
    // Live members in slot order, each held by a strong reference for the pass.
    template <class Visit>
    void forEachLiveCopy(Visit visit);

    mutable array<weak_ptr<ASObject>> m_slots;
};

}  // namespace swf
