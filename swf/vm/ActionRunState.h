#pragma once
// What the script interpreters keep across the nested runs of one top-level execution (a
// frame script, a clip event, a call from the host, with every script call they make):
// the calls in progress, the instructions left of the budget, whether the execution was
// stopped, and which malformed-code messages were already logged, so that a loop over bad
// code logs each kind once instead of flooding the log. The ActionScript 2 actions and
// the ActionScript 3 instructions count against the same budget and depth.
//
// One per thread; players run on the GL thread.

#include <cstdint>

namespace swf {

// Kinds of malformed code the interpreter meets and survives.
enum ActionFault {
    FAULT_SHORT_STACK = 0,
    FAULT_COUNT,
    FAULT_REGISTER,
    FAULT_BRANCH,
    FAULT_RECORD,
    FAULT_PUSH_ITEM,
    FAULT_DICTIONARY,
    FAULT_NO_TARGET,
    FAULT_NOT_OBJECT,
    // An ActionScript 3 method whose code breaks its invariants.
    FAULT_AS3_CODE,
    // A join of texts that would pass the length limit.
    FAULT_TEXT_LIMIT,
    // An array that would grow past its length limit.
    FAULT_ARRAY_LIMIT,
    FAULT_COUNT_OF_KINDS
};

class ActionRunState {
public:
    ActionRunState();
    static ActionRunState& current();

    // Counts a run in; false when it must not start: the execution was stopped, or this
    // run nests too deep (which stops the execution, logged). A run that began is left
    // with leave() whatever enter answered.
    bool enter();
    void leave();

    // Counts one action; false once the budget is spent (which stops the execution,
    // logged).
    bool step() {
        if (--m_remaining >= 0) return true;
        exhaust();
        return false;
    }
    // Counts work worth `count` actions at once (a long copy); false once the budget is
    // spent, as step.
    bool spend(int64_t count) {
        m_remaining -= count;
        if (m_remaining >= 0) return true;
        exhaust();
        return false;
    }
    // As spend, for natives that the host also calls outside any execution, where the
    // work costs nothing.
    bool spendIfRunning(int64_t count) { return m_depth == 0 || spend(count); }
    bool isStopped() const { return m_stopped; }
    int getDepth() const { return m_depth; }

    // True the first time a kind is met in this execution, and always outside one: the
    // caller logs it then.
    bool firstFault(ActionFault kind);

    // The budget of the top-level executions that start afterwards on this thread:
    // kScriptInstructionBudget unless a test or a fuzz target, which must stay quick,
    // sets a smaller one.
    int64_t getInstructionBudget() const { return m_budget; }
    void setInstructionBudget(int64_t budget) { m_budget = budget; }

private:
    void exhaust();

    int m_depth = 0;
    int64_t m_budget;
    int64_t m_remaining = 0;
    bool m_stopped = false;
    uint32_t m_faultsLogged = 0;
};

// Enters the current thread's state for the lifetime of one run.
class ActionRunScope {
public:
    ActionRunScope() : m_state(ActionRunState::current()), m_allowed(m_state.enter()) {}
    ~ActionRunScope() { m_state.leave(); }
    ActionRunScope(const ActionRunScope&) = delete;
    ActionRunScope& operator=(const ActionRunScope&) = delete;

    ActionRunState& state() const { return m_state; }
    bool allowed() const { return m_allowed; }

private:
    ActionRunState& m_state;
    bool m_allowed;
};

}  // namespace swf
