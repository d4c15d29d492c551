#pragma once
// The engine behind the façade, as far as handles need it: the containers of data
// sources and emitters with their pending twins and access controllers, the 16 slot
// counters that guard the pointers handles cache, and the lookups and reference changes
// handles go through. Sources, emitters, passes and gains build on this.

#include <atomic>
#include <cstdint>

#include "zun/src/AccessController.h"
#include "zun/src/Handle.h"
#include "zun/src/HandlableContainer.h"
#include "zun/src/ZunAlloc.h"

namespace zun {

class ZunEngineInternal : public ZunAllocated {
public:
    static constexpr uint32_t kSlotCount = 16;

    // The one instance; handles keep the address of this pointer.
    static ZunEngineInternal* s_zunEngineInternal;
    // Creates the instance on first use.
    static ZunEngineInternal* GetZunEngineInternal();

    ZunEngineInternal();
    // Destroys every object, active and pending; handles alive afterwards find no engine.
    virtual ~ZunEngineInternal();
    ZunEngineInternal(const ZunEngineInternal&) = delete;
    ZunEngineInternal& operator=(const ZunEngineInternal&) = delete;

    // Lookups; the caller holds the main container's access controller for reading.
    Handlable* GetDataObject(DataHandle& handle);
    Handlable* GetEmitterObject(EmitterHandle& handle);

    void IncreaseDataObjectRefCount(DataHandle& handle);
    void DecreaseDataObjectRefCount(DataHandle& handle);
    void IncreaseEmitterObjectRefCount(EmitterHandle& handle);
    void DecreaseEmitterObjectRefCount(EmitterHandle& handle);

    // Slots: each new object takes the next one; the death of an object advances its
    // slot's counter, so handles stamped before look their object up again.
    uint32_t TakeNextSlot();
    uint32_t GetSlotCounter(uint32_t slot) const;
    void AdvanceSlotCounter(uint32_t slot);

    // A handle on an object that already has its slot.
    DataHandle MakeDataHandle(Handlable* object);
    EmitterHandle MakeEmitterHandle(Handlable* object);

    HandlableContainer m_dataSources;
    HandlableContainer m_pendingDataSources;
    AccessController m_dataAccess;
    AccessController m_pendingDataAccess;

    HandlableContainer m_emitters;
    HandlableContainer m_pendingEmitters;
    AccessController m_emitterAccess;
    AccessController m_pendingEmitterAccess;

private:
    Handlable* FindObject(Handle& handle, HandlableContainer& objects, HandlableContainer& pending,
                          AccessController& pendingAccess);

    std::atomic<uint32_t> m_slotCounters[kSlotCount];
    std::atomic<uint32_t> m_nextSlot{0};
};

}  // namespace zun
