#pragma once
// Sets the instruction budget of the script executions that start on this thread for the
// life of the object, and puts the old one back when it goes (also when a test assertion
// returns early).

#include <cstdint>

#include "swf/vm/ActionRunState.h"

namespace swftest {

class ScopedBudget {
public:
    explicit ScopedBudget(int64_t budget) : m_saved(swf::ActionRunState::current().getInstructionBudget()) {
        set(budget);
    }
    ~ScopedBudget() { set(m_saved); }
    ScopedBudget(const ScopedBudget&) = delete;
    ScopedBudget& operator=(const ScopedBudget&) = delete;

    void set(int64_t budget) { swf::ActionRunState::current().setInstructionBudget(budget); }

private:
    int64_t m_saved;
};

}  // namespace swftest
