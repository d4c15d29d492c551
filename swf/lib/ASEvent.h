#pragma once
// The event object of ActionScript 3 (class Event): its type, whether it travels on to
// the parents, whether the running dispatch is to stop, its phase and the objects it was
// dispatched to. Targets are held weakly.

#include "swf/core/ASObject.h"
#include "swf/core/Array.h"

namespace swf {

class ASClass;

// The phases of a dispatch, as the script bridge exports them, and the ActionScript 3
// class EventPhase, whose constants read them one higher (as eventPhase does).
class ASEventPhase {
public:
    enum Phase { CAPTURE = 0, TARGET = 1, BUBBLING = 2 };

    // CAPTURING_PHASE 1, AT_TARGET 2, BUBBLING_PHASE 3; no instances.
    static ASClass* createClass(Player* player);
};

class ASEvent : public ASObject {
public:
    ASEvent(Player* player, const char* type);
    ~ASEvent() override;

    bool is(int typeId) const override;
    // type, target, currentTarget and eventPhase (the phase + 1).
    bool getStandardMember(as_standard_member member, ASValue* result) override;

    // A fresh start for a shared event: the type, no propagation, no stop, phase TARGET,
    // no targets.
    void reset(const String& type);

    const String& getType() const { return m_type; }
    void setType(const String& type) { m_type = type; }
    bool getPropagate() const { return m_propagate; }
    void setPropagate(bool propagate) { m_propagate = propagate; }
    bool isStoppedImmediately() const { return m_stopImmediately; }
    int getPhase() const { return m_phase; }
    void setPhase(int phase) { m_phase = phase; }
    // Null once the object died.
    ASObject* getTarget() const { return m_target.get_ptr(); }
    void setTarget(ASObject* target) { m_target = target; }
    ASObject* getCurrentTarget() const { return m_currentTarget.get_ptr(); }
    void setCurrentTarget(ASObject* target) { m_currentTarget = target; }

    // The event no longer travels to the parents.
    void stopPropagation() { m_propagate = false; }
    // Neither to the parents nor to the remaining listeners of the running dispatch.
    void stopImmediatePropagation() {
        m_propagate = false;
        m_stopImmediately = true;
    }

    // Nested dispatch of one shared object. A dispatcher counts the dispatches running on
    // the event; the engine saves the state before it resets an event that is being
    // dispatched, and the dispatcher gives the outer dispatch its state back once the
    // listener that started the inner one returns (restoreSavedState with the count taken
    // before that listener ran).
    void beginDispatch() { ++m_dispatchDepth; }
    void endDispatch() { --m_dispatchDepth; }
    void saveStateForNestedDispatch();
    int getSavedStateCount() const { return m_savedStates.size(); }
    void restoreSavedState(int mark);

    // The class Event: ENTER_FRAME, ADDED, REMOVED, COMPLETE and RESIZE, the two stop
    // methods; its allocator makes an event of the empty type.
    static ASClass* createClass(Player* player);
    static ASObject* newOp(Player* player);
    // The constructor: the type from argument 0 when it is a string (else the empty
    // type, nothing is converted), propagation from argument 1 (else off); a third
    // argument (cancelable) is ignored.
    static void init(const FunctionCall& call);
    static void stopPropagation(const FunctionCall& call);
    static void stopImmediatePropagation(const FunctionCall& call);

protected:
    // What every event constructor does with its arguments, on a this object that answers
    // the type id: Event's, except that without argument 1 the event keeps the
    // propagation it was made with.
    static void construct(const FunctionCall& call, int typeId);

private:
    struct State {
        String m_type;
        bool m_propagate = false;
        bool m_stopImmediately = false;
        int m_phase = ASEventPhase::TARGET;
        weak_ptr<ASObject> m_target;
        weak_ptr<ASObject> m_currentTarget;
    };

    String m_type;
    bool m_propagate = false;
    bool m_stopImmediately = false;
    int m_phase = ASEventPhase::TARGET;
    weak_ptr<ASObject> m_target;
    weak_ptr<ASObject> m_currentTarget;
    int m_dispatchDepth = 0;
    array<State> m_savedStates;
};

}  // namespace swf
