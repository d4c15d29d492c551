#include "swf/vm/ActionRunState.h"

#include "swf/core/Log.h"
#include "swf/vm/ExecutionLimits.h"

namespace swf {

ActionRunState::ActionRunState() : m_budget(kScriptInstructionBudget) {}

ActionRunState& ActionRunState::current() {
    static thread_local ActionRunState s_state;
    return s_state;
}

bool ActionRunState::enter() {
    if (m_depth++ == 0) {
        m_remaining = m_budget;
        m_stopped = false;
        m_faultsLogged = 0;
    }
    if (m_stopped) return false;
    // The top-level run is depth 1; every script call adds one.
    if (m_depth - 1 > kScriptCallDepthLimit) {
        logError("error: script stopped: calls nested deeper than %d\n", kScriptCallDepthLimit);
        m_stopped = true;
        return false;
    }
    return true;
}

void ActionRunState::leave() {
    if (--m_depth == 0) m_stopped = false;
}

void ActionRunState::exhaust() {
    m_remaining = 0;
    if (m_stopped) return;
    m_stopped = true;
    logError("error: script stopped: more than %lld actions in one execution\n", static_cast<long long>(m_budget));
}

bool ActionRunState::firstFault(ActionFault kind) {
    // Outside any execution (a call from the host) every call is one of its own.
    if (m_depth == 0) return true;
    const uint32_t bit = 1u << kind;
    if (m_faultsLogged & bit) return false;
    m_faultsLogged |= bit;
    return true;
}

}  // namespace swf
