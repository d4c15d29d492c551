#include "zun/src/ZunEngineInternal.h"

namespace zun {

ZunEngineInternal* ZunEngineInternal::s_zunEngineInternal = nullptr;

ZunEngineInternal* ZunEngineInternal::GetZunEngineInternal() {
    if (!s_zunEngineInternal) s_zunEngineInternal = new ZunEngineInternal();
    return s_zunEngineInternal;
}

ZunEngineInternal::ZunEngineInternal() {
    for (auto& counter : m_slotCounters) counter.store(0, std::memory_order_relaxed);
}

ZunEngineInternal::~ZunEngineInternal() {
    // Handles destroyed by the objects' own teardown must not come back here.
    if (s_zunEngineInternal == this) s_zunEngineInternal = nullptr;
    m_pendingEmitters.Clear();
    m_emitters.Clear();
    m_pendingDataSources.Clear();
    m_dataSources.Clear();
}

Handlable* ZunEngineInternal::FindObject(Handle& handle, HandlableContainer& objects, HandlableContainer& pending,
                                         AccessController& pendingAccess) {
    uint32_t timestamp = 0;
    uint32_t slot = 0;
    handle.GetTimeStamp(timestamp, slot);
    Handlable* cached = handle.GetObjectPointer();
    if (cached && slot < kSlotCount && GetSlotCounter(slot) == timestamp) return cached;

    Handlable* object = objects.Find(handle.GetId());
    if (!object) {
        ReadAccess access(pendingAccess);
        object = pending.Find(handle.GetId());
    }
    if (!object) return nullptr;
    uint32_t objectSlot = object->GetSlot();
    handle.SetTimeStamp(GetSlotCounter(objectSlot), objectSlot);
    return object;
}

Handlable* ZunEngineInternal::GetDataObject(DataHandle& handle) {
    return FindObject(handle, m_dataSources, m_pendingDataSources, m_pendingDataAccess);
}

Handlable* ZunEngineInternal::GetEmitterObject(EmitterHandle& handle) {
    return FindObject(handle, m_emitters, m_pendingEmitters, m_pendingEmitterAccess);
}

void ZunEngineInternal::IncreaseDataObjectRefCount(DataHandle& handle) {
    ReadAccess access(m_dataAccess);
    if (Handlable* object = GetDataObject(handle)) object->Retain();
}

void ZunEngineInternal::DecreaseDataObjectRefCount(DataHandle& handle) {
    ReadAccess access(m_dataAccess);
    if (Handlable* object = GetDataObject(handle)) object->Release();
}

void ZunEngineInternal::IncreaseEmitterObjectRefCount(EmitterHandle& handle) {
    ReadAccess access(m_emitterAccess);
    if (Handlable* object = GetEmitterObject(handle)) object->Retain();
}

void ZunEngineInternal::DecreaseEmitterObjectRefCount(EmitterHandle& handle) {
    ReadAccess access(m_emitterAccess);
    if (Handlable* object = GetEmitterObject(handle)) object->Release();
}

uint32_t ZunEngineInternal::TakeNextSlot() {
    return m_nextSlot.fetch_add(1, std::memory_order_relaxed) % kSlotCount;
}

uint32_t ZunEngineInternal::GetSlotCounter(uint32_t slot) const {
    return m_slotCounters[slot % kSlotCount].load(std::memory_order_acquire);
}

void ZunEngineInternal::AdvanceSlotCounter(uint32_t slot) {
    m_slotCounters[slot % kSlotCount].fetch_add(1, std::memory_order_acq_rel);
}

DataHandle ZunEngineInternal::MakeDataHandle(Handlable* object) {
    uint32_t slot = object->GetSlot();
    return DataHandle(object->GetId(), &s_zunEngineInternal, object, GetSlotCounter(slot), slot);
}

EmitterHandle ZunEngineInternal::MakeEmitterHandle(Handlable* object) {
    uint32_t slot = object->GetSlot();
    return EmitterHandle(object->GetId(), &s_zunEngineInternal, object, GetSlotCounter(slot), slot);
}

}  // namespace zun
