#pragma once
// The listener list of an ActionScript 2 broadcaster (the "_listeners" member that
// AsBroadcaster.initialize gives an object): weak references to the listener objects and
// the broadcasts waiting for the one that runs. A broadcast asked for while another of the
// same list runs is queued and delivered after it, in the order asked, so a listener that
// broadcasts again never recurses. Each delivery costs the running script's instruction
// budget (one, plus one per listener slot walked): a storm of broadcasts that listeners
// keep asking for ends with the budget, and what is still queued then is dropped.
//
// Scripts read "length" (the live listeners) and the listeners by index; every other name
// also reads as a listener, at the index the name spells (0 for text that is no number).

#include "swf/core/ASObject.h"
#include "swf/core/Array.h"
#include "swf/core/Listener.h"
#include "swf/core/Queue.h"

namespace swf {

class ASListener : public ASObject {
public:
    explicit ASListener(Player* player);
    ~ASListener() override;

    bool is(int typeId) const override;
    bool getStandardMember(as_standard_member member, ASValue* result) override;
    // Always answers: the listener at the index the name spells, or null.
    bool getMemberByName(const StringI& name, ASValue* result) override;
    // The indexes of the live listeners.
    void enumerate(ASEnvironment* env) override;

    Listener& getListeners() { return m_listeners; }
    bool isBusy() const { return m_busy; }
    int getPendingCount() const { return m_pending.size(); }

    // The call's argument 0 names the method, the others are its arguments: each live
    // listener that has the method is called with them. Nothing without arguments or
    // without an environment. The environment's stack has the same size afterwards.
    void broadcast(const FunctionCall& call);

private:
    // Charges the delivery to the budget (false once it is spent), then pushes the
    // arguments (last first), notifies the list and drops them again.
    bool deliver(ASEnvironment* env, const array<ASValue>& request);

    Listener m_listeners;
    bool m_busy = false;
    // Each entry: the method name, then the arguments.
    queue<array<ASValue>> m_pending;
};

}  // namespace swf
