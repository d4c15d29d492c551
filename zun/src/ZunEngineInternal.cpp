// The internal engine's lifecycle and teardown, factories, lookups and slots, gains and
// suspension. Sources are in ZunEngineSources.cpp, emitters in ZunEngineEmitters.cpp, the
// 3D, DSP and output settings in ZunEngineSettings.cpp.

#include "zun/src/ZunEngineInternal.h"

#include <cmath>

#include "zun/src/DataObj.h"
#include "zun/src/FileSystemInterface.h"
#include "zun/src/GroupMask.h"
#include "zun/src/PriorityBankManager.h"
#include "zun/src/ZunNativeSubDecoder.h"

namespace zun {

// Each handle gets the address of this variable, not its value, so the destructor's reset to null
// reaches handles that outlive the engine.
ZunEngineInternal* ZunEngineInternal::s_zunEngineInternal = nullptr;

namespace {

constexpr int kReservedEntries = 128;
// Even a fade of 0 takes one pass to arrive.
constexpr float kMinimumFade = 0.001f;

float ClampGain(float gain) {
    // The negated test also turns NaN into 0, which a plain gain <= 0 would let through: -0.5 and
    // NaN give 0, 1.7 gives 1.
    if (!(gain > 0.0f)) return 0.0f;
    return gain > 1.0f ? 1.0f : gain;
}

}  // namespace

ZunEngineInternal* ZunEngineInternal::GetZunEngineInternal() {
    if (!s_zunEngineInternal) s_zunEngineInternal = new ZunEngineInternal();
    return s_zunEngineInternal;
}

ZunEngineInternal::ZunEngineInternal() {
    // Relaxed order is enough because no other thread can reach the object during construction.
    for (auto& counter : m_slotCounters) counter.store(0, std::memory_order_relaxed);
    for (int group = 0; group < kGroupCount; ++group) {
        // Start 0, target 1, no length: GetGroupGain, which reads the target, answers 1 before any
        // gain has been set.
        m_groupFaders[group] = Fader(0.0f, 1.0f, 0.0f, 0.0f, false);
        m_groupModifiers[group] = 1.0f;
    }
    m_dying.reserve(kReservedEntries);
    m_banks = new PriorityBankManager(1);
}

ZunEngineInternal::~ZunEngineInternal() {
    // Handles given up from here on touch nothing.
    if (s_zunEngineInternal == this) s_zunEngineInternal = nullptr;

    for (HandlableContainer* sources : {&m_dataSources, &m_pendingDataSources}) {
        // Takes the first entry until none is left, since detaching changes the container and
        // would upset a running iterator. ReleaseDatasource expects a source already out of its
        // container. No access is requested, as the update thread must have stopped by now.
        while (!sources->Empty()) {
            Handlable* source = sources->Detach(sources->begin()->first);
            ReleaseDatasource(static_cast<DataObj*>(source));
        }
    }
    // The list holds plain pointers to the sources just destroyed, so it is emptied without being
    // read.
    m_checkList.clear();
    // Every emitter went with its source; nothing is left to kill.
    m_pendingEmitters.Clear();
    m_emitters.Clear();

    ZunNativeSubDecoder::Clean();
    delete m_banks;
    m_banks = nullptr;
    // The driver goes only after the sources and their emitters.
    delete m_driver;
    m_driver = nullptr;
    FileSystemInterface::DestroyInstance();
    FreeRoutingChanges();
}

bool ZunEngineInternal::Initialize() {
    // A driver handed over by SetDriver is kept, and a second call does not replace the first
    // one's driver.
    if (!m_driver) m_driver = CreateDriver();
    FileSystemInterface::GetInstance();
    return m_driver != nullptr;
}

void ZunEngineInternal::SetDriver(DriverInterface* driver) {
    // A refused driver is not stored, so it stays with the caller.
    if (m_driver || !driver) return;
    m_driver = driver;
}

void ZunEngineInternal::Suspend() {
    MutexLock lock(m_engineMutex);
    if (!m_driver) return;
    // Only the step from 0 to 1 reaches the driver. After two Suspends and one Resume the count is
    // 1 and the driver is still suspended. Without a driver nothing is counted.
    if (m_suspendCount == 0) m_driver->Suspend();
    ++m_suspendCount;
}

void ZunEngineInternal::Resume() {
    MutexLock lock(m_engineMutex);
    if (!m_driver) return;
    // The driver resumes when the last suspension is lifted; a surplus Resume at 0 changes
    // nothing, so the count cannot go negative.
    if (m_suspendCount > 1) {
        --m_suspendCount;
    } else if (m_suspendCount == 1) {
        m_driver->Resume();
        m_suspendCount = 0;
    }
}

bool ZunEngineInternal::IsSuspended() {
    MutexLock lock(m_engineMutex);
    return m_suspendCount > 0;
}

int ZunEngineInternal::RegisterStreamType(StreamFactory factory) {
    MutexLock lock(m_factoryMutex);
    // The id is the index in the table: with 31 places the ids run from 0 to 30, and the 32nd
    // registration gets -1.
    if (m_streamFactoryCount >= kFactoryCapacity) return -1;
    m_streamFactories[m_streamFactoryCount] = factory;
    return m_streamFactoryCount++;
}

int ZunEngineInternal::RegisterDecoderType(DecoderFactory factory) {
    MutexLock lock(m_factoryMutex);
    if (m_decoderFactoryCount >= kFactoryCapacity) return -1;
    m_decoderFactories[m_decoderFactoryCount] = factory;
    return m_decoderFactoryCount++;
}

int ZunEngineInternal::GetStreamTypeCount() {
    MutexLock lock(m_factoryMutex);
    return m_streamFactoryCount;
}

int ZunEngineInternal::GetDecoderTypeCount() {
    MutexLock lock(m_factoryMutex);
    return m_decoderFactoryCount;
}

StreamInterface* ZunEngineInternal::CreateStream(int type, void* params) {
    StreamFactory factory = nullptr;
    {
        // The mutex covers only the table lookup. The factory runs after it is released, so a slow
        // one holds up no other caller and it may use the tables itself. An unknown type gives
        // null.
        MutexLock lock(m_factoryMutex);
        if (type >= 0 && type < m_streamFactoryCount) factory = m_streamFactories[type];
    }
    return factory ? factory(params) : nullptr;
}

DecoderInterface* ZunEngineInternal::CreateDecoder(int type, void* params) {
    DecoderFactory factory = nullptr;
    {
        MutexLock lock(m_factoryMutex);
        if (type >= 0 && type < m_decoderFactoryCount) factory = m_decoderFactories[type];
    }
    return factory ? factory(params) : nullptr;
}

void ZunEngineInternal::SetGroupGain(uint32_t groupMask, float gain, float fade) {
    MutexLock lock(m_engineMutex);
    gain = ClampGain(gain);
    for (int group = 0; group < kGroupCount; ++group) {
        if (!IsGroupInMask(group, groupMask)) continue;
        Fader& fader = m_groupFaders[group];
        // The new fade starts from the value reached so far, so interrupting one causes no jump: a
        // group at 0.5 on its way to 0, now set to 1, climbs from 0.5.
        fader = Fader(fader.GetValue(), gain, 0.0f, fade + kMinimumFade, false);
    }
}

void ZunEngineInternal::SetMasterGain(float gain, float fade) {
    MutexLock lock(m_engineMutex);
    m_masterFader = Fader(m_masterFader.GetValue(), ClampGain(gain), 0.0f, fade + kMinimumFade, false);
}

float ZunEngineInternal::GetMasterGain() {
    MutexLock lock(m_engineMutex);
    // During a fade this is already the final gain, not the one currently heard.
    return m_masterFader.m_target;
}

float ZunEngineInternal::GetGroupGain(int group) {
    if (group < 0 || group >= kGroupCount) return 0.0f;
    MutexLock lock(m_engineMutex);
    return m_groupFaders[group].m_target;
}

float ZunEngineInternal::GetGroupGainModifier(int group) {
    if (group < 0 || group >= kGroupCount) return 0.0f;
    MutexLock lock(m_engineMutex);
    // SetGroupGain does not touch this value, so it can lag behind GetGroupGain until a pass has
    // run.
    return m_groupModifiers[group];
}

void ZunEngineInternal::GetDebugInfo(ZunEngineDebugInfo& info) {
    {
        // Data access is given up before emitter access is requested, so the two counts may come
        // from different moments. Objects still pending are not counted.
        ReadAccess data(m_dataAccess);
        info.m_dataSourceCount = static_cast<int32_t>(m_dataSources.Size());
    }
    ReadAccess emitters(m_emitterAccess);
    info.m_emitterCount = static_cast<int32_t>(m_emitters.Size());
    info.m_playingEmitterCount = 0;
    for (auto& entry : m_emitters) {
        if (static_cast<EmitterObj*>(entry.second)->IsPlaying()) ++info.m_playingEmitterCount;
    }
    info.m_reserved = -1;
}

void ZunEngineInternal::PrintDebug() {
    if (m_driver) m_driver->PrintDebug();
    ReadAccess data(m_dataAccess);
    for (auto& entry : m_dataSources) static_cast<DataObj*>(entry.second)->PrintDebug();
    ReadAccess emitters(m_emitterAccess);
    for (auto& entry : m_emitters) static_cast<EmitterObj*>(entry.second)->PrintDebug();
}

Handlable* ZunEngineInternal::FindObject(Handle& handle, HandlableContainer& objects, HandlableContainer& pending,
                                         AccessController& pendingAccess) {
    uint32_t timestamp = 0;
    uint32_t slot = 0;
    handle.GetTimeStamp(timestamp, slot);
    Handlable* cached = handle.GetObjectPointer();
    // The cached pointer counts only while its slot's counter equals the stamp. With stamp 5 on
    // slot 3, the death of any object in slot 3 makes the counter 6, and the handle must search by
    // id. The range check is needed because GetSlotCounter wraps its argument.
    if (cached && slot < kSlotCount && GetSlotCounter(slot) == timestamp) return cached;

    Handlable* object = objects.Find(handle.GetId());
    if (!object) {
        // Only the pending container's access is taken here; the caller already holds the main
        // one, which keeps the lock order.
        ReadAccess access(pendingAccess);
        object = pending.Find(handle.GetId());
    }
    if (!object) return nullptr;
    uint32_t objectSlot = object->GetSlot();
    // A survivor that merely shared the slot with a dead object gets the current count, so the
    // next lookup can use the cached pointer again.
    handle.SetTimeStamp(GetSlotCounter(objectSlot), objectSlot);
    return object;
}

Handlable* ZunEngineInternal::GetDataObject(DataHandle& handle) {
    return FindObject(handle, m_dataSources, m_pendingDataSources, m_pendingDataAccess);
}

Handlable* ZunEngineInternal::GetEmitterObject(EmitterHandle& handle) {
    return FindObject(handle, m_emitters, m_pendingEmitters, m_pendingEmitterAccess);
}

DataObj* ZunEngineInternal::FindData(DataHandle& handle) { return static_cast<DataObj*>(GetDataObject(handle)); }

EmitterObj* ZunEngineInternal::FindEmitter(EmitterHandle& handle) {
    return static_cast<EmitterObj*>(GetEmitterObject(handle));
}

void ZunEngineInternal::IncreaseDataObjectRefCount(DataHandle& handle) {
    ReadAccess access(m_dataAccess);
    // Read access spans lookup and Retain, because the source pass needs write access to destroy a
    // source and so cannot slip in between.
    if (Handlable* object = GetDataObject(handle)) object->Retain();
}

void ZunEngineInternal::DecreaseDataObjectRefCount(DataHandle& handle) {
    ReadAccess access(m_dataAccess);
    DataObj* source = FindData(handle);
    if (!source) return;
    source->Release();
    // The source is still used after Release; destruction is left to the source pass, which finds
    // it through the check list.
    QueueForCheck(source);
}

void ZunEngineInternal::IncreaseEmitterObjectRefCount(EmitterHandle& handle) {
    ReadAccess access(m_emitterAccess);
    if (Handlable* object = GetEmitterObject(handle)) object->Retain();
}

void ZunEngineInternal::DecreaseEmitterObjectRefCount(EmitterHandle& handle) {
    ReadAccess access(m_emitterAccess);
    // Unlike for sources, nothing is queued here.
    if (Handlable* object = GetEmitterObject(handle)) object->Release();
}

uint32_t ZunEngineInternal::TakeNextSlot() {
    // Slots go round in turn, so the 1st and 17th objects share slot 0. The turn survives the
    // counter's overflow, as 2^32 is a multiple of 16.
    return m_nextSlot.fetch_add(1, std::memory_order_relaxed) % kSlotCount;
}

uint32_t ZunEngineInternal::GetSlotCounter(uint32_t slot) const {
    return m_slotCounters[slot % kSlotCount].load(std::memory_order_acquire);
}

void ZunEngineInternal::AdvanceSlotCounter(uint32_t slot) {
    // Pairs with the acquire load in GetSlotCounter: a thread that sees the new count also sees
    // what was written before it.
    m_slotCounters[slot % kSlotCount].fetch_add(1, std::memory_order_acq_rel);
}

DataHandle ZunEngineInternal::MakeDataHandle(Handlable* object) {
    uint32_t slot = object->GetSlot();
    // The stamp is the slot's count at this moment, so the object must be alive and have its slot
    // already.
    return DataHandle(object->GetId(), &s_zunEngineInternal, object, GetSlotCounter(slot), slot);
}

EmitterHandle ZunEngineInternal::MakeEmitterHandle(Handlable* object) {
    uint32_t slot = object->GetSlot();
    return EmitterHandle(object->GetId(), &s_zunEngineInternal, object, GetSlotCounter(slot), slot);
}

}  // namespace zun
