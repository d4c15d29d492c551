#pragma once
// The voice-limit banks every play goes through. A new bank admits everything (no
// minimum worth the name, no voice limit); callers may reconfigure banks, and a data
// source names the bank its emitters use. Every operation takes the manager's mutex;
// member emitters are read and stopped under it, so an emitter's own mutex comes after.

#include <cstdint>

#include "zun/src/Mutex.h"
#include "zun/src/PriorityBank.h"
#include "zun/src/SAllocator.h"
#include "zun/src/ZunAlloc.h"

namespace zun {

class PriorityBankManager : public ZunAllocated {
public:
    // count default banks.
    explicit PriorityBankManager(int count);
    PriorityBankManager(const PriorityBankManager&) = delete;
    PriorityBankManager& operator=(const PriorityBankManager&) = delete;

    // The index of the new bank, or -1.
    int AddPriorityBank(int32_t minPriority, int32_t maxVoices, int32_t behavior);
    // False when the bank does not exist.
    bool SetPriorityBank(int bank, int32_t minPriority, int32_t maxVoices, int32_t behavior);
    bool CanAddEmitter(int bank, int32_t priority);
    // Admits the emitter (stopping a member it replaces) and marks it as in a bank;
    // false when it is refused, null, already in a bank, or the bank does not exist.
    bool AddEmitter(int bank, EmitterObj* emitter);
    // Takes the emitter out of the bank (and marks it as in none); false when it was not
    // a member.
    bool RemoveEmitter(int bank, EmitterObj* emitter);
    // Drops the members that neither play nor are paused.
    void Update();

    int GetBankCount();
    int GetMemberCount(int bank);
    // One record per bank, up to max; the number written.
    int GetDebugInfo(PriorityBankDebugInfo* chunks, int max);

private:
    bool _CanAddEmitter(int bank, int32_t priority);
    bool IsBank(int bank) const { return bank >= 0 && bank < static_cast<int>(m_banks.size()); }
    // The member a full bank gives up for an emitter of priority, or -1.
    int FindVictim(PriorityBank& bank, int32_t priority);

    ZunVector<PriorityBank> m_banks;
    Mutex m_mutex;
};

}  // namespace zun
