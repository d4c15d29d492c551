/*
 * Admits emitters to banks with a limited number of places. AddEmitter applies the rule that
 * CanAddEmitter exposes and, if the bank is full, has FindVictim choose a member, stops that one
 * and appends the newcomer. Members leave through replacement, RemoveEmitter or Update, and each
 * way clears the emitter's in-bank mark, which AddEmitter checks to keep an emitter from being
 * admitted twice. The helpers _CanAddEmitter, FindVictim and IsBank take no lock and expect the
 * caller to hold the mutex.
 */
#include "zun/src/PriorityBankManager.h"

#include "zun/src/EmitterObj.h"

namespace zun {

PriorityBankManager::PriorityBankManager(int count) {
    if (count > 0) m_banks.resize(static_cast<size_t>(count));
}

// Banks are only ever appended, so an index handed out earlier keeps naming the same bank.
int PriorityBankManager::AddPriorityBank(int32_t minPriority, int32_t maxVoices, int32_t behavior) {
    MutexLock lock(m_mutex);
    PriorityBank bank;
    bank.m_minimumPriority = minPriority;
    bank.m_maximumVoices = maxVoices;
    bank.m_behavior = behavior;
    m_banks.push_back(bank);
    return static_cast<int>(m_banks.size()) - 1;
}

// Members already admitted stay even when the new maximum is below their number; the new limits
// count from the next admission on.
bool PriorityBankManager::SetPriorityBank(int bank, int32_t minPriority, int32_t maxVoices, int32_t behavior) {
    MutexLock lock(m_mutex);
    if (!IsBank(bank)) return false;
    PriorityBank& target = m_banks[static_cast<size_t>(bank)];
    target.m_minimumPriority = minPriority;
    target.m_maximumVoices = maxVoices;
    target.m_behavior = behavior;
    // Room for a reasonable maximum only: the default admits INT32_MAX voices.
    if (maxVoices > 0 && maxVoices <= 1024) target.m_members.reserve(static_cast<size_t>(maxVoices));
    return true;
}

bool PriorityBankManager::CanAddEmitter(int bank, int32_t priority) {
    MutexLock lock(m_mutex);
    return _CanAddEmitter(bank, priority);
}

bool PriorityBankManager::_CanAddEmitter(int bank, int32_t priority) {
    if (!IsBank(bank)) return false;
    const PriorityBank& target = m_banks[static_cast<size_t>(bank)];
    // The minimum itself is accepted: with a minimum of 10, priority 10 passes and 9 is refused.
    if (priority < target.m_minimumPriority) return false;
    // Compared as signed 64-bit values, so a maximum of 0 or less makes the bank full even while
    // it is empty.
    if (static_cast<int64_t>(target.m_members.size()) < target.m_maximumVoices) return true;
    switch (target.m_behavior) {
        case PRIORITY_BANK_STOP_OLDEST:
            return true;
        case PRIORITY_BANK_REPLACE_LOWER:
            for (const PriorityBankElement& member : target.m_members) {
                if (member.m_priority < priority) return true;
            }
            return false;
        case PRIORITY_BANK_REPLACE_LOWER_OR_EQUAL:
            for (const PriorityBankElement& member : target.m_members) {
                if (member.m_priority <= priority) return true;
            }
            return false;
        default:
            return false;
    }
}

// Takes the lowest priority strictly below the new one, and the oldest member among equals. With
// members 5, 3, 3, 7 and a newcomer of 5, index 1 goes. With a newcomer of 3 nothing is lower, so
// replace-lower-or-equal gives index 1 and replace-lower gives -1.
int PriorityBankManager::FindVictim(PriorityBank& bank, int32_t priority) {
    if (bank.m_members.empty()) return -1;
    if (bank.m_behavior == PRIORITY_BANK_STOP_OLDEST) return 0;
    int lowest = -1;
    int32_t lowestPriority = 0;
    int firstEqual = -1;
    for (size_t i = 0; i < bank.m_members.size(); ++i) {
        EmitterObj* member = bank.m_members[i].m_emitter;
        // Priorities are read from the emitters as they are now, not as stored at admission. An
        // entry without an emitter ranks lowest, so it is given up first.
        int32_t current = member ? member->GetPriority() : INT32_MIN;
        if (current < priority && (lowest < 0 || current < lowestPriority)) {
            lowest = static_cast<int>(i);
            lowestPriority = current;
        }
        if (current == priority && firstEqual < 0) firstEqual = static_cast<int>(i);
    }
    if (lowest >= 0) return lowest;
    if (bank.m_behavior == PRIORITY_BANK_REPLACE_LOWER_OR_EQUAL) return firstEqual;
    return -1;
}

bool PriorityBankManager::AddEmitter(int bank, EmitterObj* emitter) {
    MutexLock lock(m_mutex);
    if (!emitter || !IsBank(bank) || emitter->IsInBank()) return false;
    int32_t priority = emitter->GetPriority();
    if (!_CanAddEmitter(bank, priority)) return false;

    PriorityBank& target = m_banks[static_cast<size_t>(bank)];
    bool full = static_cast<int64_t>(target.m_members.size()) >= target.m_maximumVoices;
    if (full && target.m_behavior != PRIORITY_BANK_REFUSE) {
        int victim = FindVictim(target, priority);
        // Reached, for example, when the maximum is 0: the bank is full but has no member to give
        // up.
        if (victim < 0) return false;
        EmitterObj* replaced = target.m_members[static_cast<size_t>(victim)].m_emitter;
        if (replaced) {
            replaced->SetInBank(false);
            replaced->Stop(0.0f);
        }
        // Erasing in place keeps the admission order, which is what makes index 0 the oldest. Only
        // one member makes way, so a bank of 5 whose maximum was lowered to 3 still has 5 after
        // the newcomer is appended.
        target.m_members.erase(target.m_members.begin() + victim);
    }
    PriorityBankElement element;
    element.m_emitter = emitter;
    element.m_priority = priority;
    target.m_members.push_back(element);
    emitter->SetInBank(true);
    return true;
}

// The bank must be the one that admitted the emitter; no other bank is searched. The emitter is
// not stopped.
bool PriorityBankManager::RemoveEmitter(int bank, EmitterObj* emitter) {
    MutexLock lock(m_mutex);
    if (!emitter || !IsBank(bank)) return false;
    ZunVector<PriorityBankElement>& members = m_banks[static_cast<size_t>(bank)].m_members;
    for (auto it = members.begin(); it != members.end(); ++it) {
        if (it->m_emitter != emitter) continue;
        members.erase(it);
        emitter->SetInBank(false);
        return true;
    }
    return false;
}

void PriorityBankManager::Update() {
    MutexLock lock(m_mutex);
    for (PriorityBank& bank : m_banks) {
        ZunVector<PriorityBankElement>& members = bank.m_members;
        for (size_t i = 0; i < members.size();) {
            EmitterObj* member = members[i].m_emitter;
            if (member && member->IsPlayingOrPaused()) {
                ++i;
                continue;
            }
            if (member) member->SetInBank(false);
            // The index stays put, because the next member has just moved into this position.
            members.erase(members.begin() + static_cast<long>(i));
        }
    }
}

int PriorityBankManager::GetBankCount() {
    MutexLock lock(m_mutex);
    return static_cast<int>(m_banks.size());
}

int PriorityBankManager::GetMemberCount(int bank) {
    MutexLock lock(m_mutex);
    if (!IsBank(bank)) return 0;
    return static_cast<int>(m_banks[static_cast<size_t>(bank)].m_members.size());
}

// A null array or a max of 0 or less writes nothing and gives 0.
int PriorityBankManager::GetDebugInfo(PriorityBankDebugInfo* chunks, int max) {
    MutexLock lock(m_mutex);
    int count = 0;
    for (size_t i = 0; chunks && i < m_banks.size() && count < max; ++i, ++count) {
        const PriorityBank& bank = m_banks[i];
        chunks[count].m_index = static_cast<int32_t>(i);
        chunks[count].m_behavior = bank.m_behavior;
        chunks[count].m_minimumPriority = bank.m_minimumPriority;
        chunks[count].m_maximumVoices = bank.m_maximumVoices;
        chunks[count].m_memberCount = static_cast<int32_t>(bank.m_members.size());
    }
    return count;
}

}  // namespace zun
