#pragma once
// One voice-limit bank: the emitters admitted through it, with the lowest priority it
// takes, the number of voices it holds and what it does when it is full.

#include <climits>
#include <cstdint>

#include "zun/src/SAllocator.h"

namespace zun {

class EmitterObj;

// What a full bank does with a new emitter.
enum PriorityBankBehavior : int32_t {
    // Admit it and stop the oldest member.
    PRIORITY_BANK_STOP_OLDEST = 0,
    // Admit it only in place of a member of strictly lower priority.
    PRIORITY_BANK_REPLACE_LOWER = 1,
    // Admit it in place of a member of lower or equal priority.
    PRIORITY_BANK_REPLACE_LOWER_OR_EQUAL = 2,
    // Refuse it.
    PRIORITY_BANK_REFUSE = 3,
};

struct PriorityBankElement {
    EmitterObj* m_emitter = nullptr;
    // The emitter's priority when it was admitted.
    int32_t m_priority = 0;
};

struct PriorityBank {
    static constexpr int32_t kDefaultMinimumPriority = -2147483647;
    static constexpr int32_t kDefaultMaximumVoices = INT32_MAX;

    int32_t m_minimumPriority = kDefaultMinimumPriority;
    int32_t m_maximumVoices = kDefaultMaximumVoices;
    int32_t m_behavior = PRIORITY_BANK_REFUSE;
    // In admission order.
    ZunVector<PriorityBankElement> m_members;
};

// What GetDebugInfo reports of one bank.
struct PriorityBankDebugInfo {
    int32_t m_index = 0;
    int32_t m_behavior = 0;
    int32_t m_minimumPriority = 0;
    int32_t m_maximumVoices = 0;
    int32_t m_memberCount = 0;
};

}  // namespace zun
