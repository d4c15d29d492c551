// The internal engine's engine-wide settings: the listener and general 3D values, bus
// routing changes, the DSP settings of the buses, outside sample producers, the output
// mode and microphone, and the voice banks. Stored settings reach the driver on the
// engine thread at the start of each emitter pass.

#include <cstring>
#include <new>

#include "zun/src/MiniBusManager.h"
#include "zun/src/PriorityBankManager.h"
#include "zun/src/ZunEngineInternal.h"

namespace zun {

namespace {

// These three ids must stay adjacent, with position lowest and orientation highest:
// Set3DGeneralParameter skips them as a single range.
constexpr int kListenerPosition = ZUN_3D_LISTENER_POSITION;
constexpr int kListenerVelocity = ZUN_3D_LISTENER_VELOCITY;
constexpr int kListenerOrientation = ZUN_3D_LISTENER_ORIENTATION;

// Both ends count as tweaks. Callers subtract ZUN_3D_FIRST_TWEAK to index m_tweak, so the first
// tweak id lands on element 0.
bool IsTweak(int id) { return id >= ZUN_3D_FIRST_TWEAK && id <= ZUN_3D_LAST_TWEAK; }

// An owned copy of a bus name; null for an empty one.
char* CopyName(const char* name) {
    // A failed allocation also gives null, so a null name in a change can mean either an empty
    // name or no memory.
    if (!name || !name[0]) return nullptr;
    size_t length = std::strlen(name);
    auto* copy = static_cast<char*>(ZunAlloc(length + 1));
    // The extra byte carries the terminating zero along.
    if (copy) std::memcpy(copy, name, length + 1);
    return copy;
}

// The change was built by placement new in ZunAlloc memory, so it goes back through ZunFree and
// its destructor is not run. A new member that owns something must be released here by hand. The
// names may be null.
void FreeChange(BusRoutingChange* change) {
    if (!change) return;
    ZunFree(change->m_sourceBus);
    ZunFree(change->m_targetBus);
    ZunFree(change);
}

// The bus manager, only when it already exists.
MiniBusManager* ExistingBusManager() { return MiniBusManager::IsActive() ? MiniBusManager::GetInstance() : nullptr; }

}  // namespace

// Stores the position and marks it for Update3D; the driver is not touched here. Two calls before
// the next pass send one update, with the later position.
void ZunEngineInternal::Set3DListenerPosition(float x, float y, float z) {
    MutexLock lock(m_engineMutex);
    m_listener.m_position[0] = x, m_listener.m_position[1] = y, m_listener.m_position[2] = z;
    m_3dDirty[kListenerPosition] = true;
}

void ZunEngineInternal::Set3DListenerVelocity(float x, float y, float z) {
    MutexLock lock(m_engineMutex);
    m_listener.m_velocity[0] = x, m_listener.m_velocity[1] = y, m_listener.m_velocity[2] = z;
    m_3dDirty[kListenerVelocity] = true;
}

// The front and up vectors share one dirty flag because the driver receives them as one six-float
// value.
void ZunEngineInternal::Set3DListenerOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ) {
    MutexLock lock(m_engineMutex);
    m_listener.m_front[0] = atX, m_listener.m_front[1] = atY, m_listener.m_front[2] = atZ;
    m_listener.m_up[0] = upX, m_listener.m_up[1] = upY, m_listener.m_up[2] = upZ;
    m_3dDirty[kListenerOrientation] = true;
}

// Reads the stored value, so a position set a moment ago is returned even if Update3D has not sent
// it yet.
void ZunEngineInternal::Get3DListenerPosition(float& x, float& y, float& z) {
    MutexLock lock(m_engineMutex);
    x = m_listener.m_position[0], y = m_listener.m_position[1], z = m_listener.m_position[2];
}

void ZunEngineInternal::Get3DListenerVelocity(float& x, float& y, float& z) {
    MutexLock lock(m_engineMutex);
    x = m_listener.m_velocity[0], y = m_listener.m_velocity[1], z = m_listener.m_velocity[2];
}

void ZunEngineInternal::Get3DListenerOrientation(float& atX, float& atY, float& atZ, float& upX, float& upY,
                                                 float& upZ) {
    MutexLock lock(m_engineMutex);
    atX = m_listener.m_front[0], atY = m_listener.m_front[1], atZ = m_listener.m_front[2];
    upX = m_listener.m_up[0], upY = m_listener.m_up[1], upZ = m_listener.m_up[2];
}

// Replaces the whole block and marks the general ids for sending, even those whose value did not
// change. The listener ids are left out because their values live in m_listener, not in this
// block.
void ZunEngineInternal::Set3DGeneralParameter(const Zun3DGeneralParameters& parameters) {
    MutexLock lock(m_engineMutex);
    m_general3D = parameters;
    for (int id = 0; id < k3DParameterCount; ++id) {
        if (id < kListenerPosition || id > kListenerOrientation) m_3dDirty[id] = true;
    }
}

void ZunEngineInternal::Get3DGeneralParameter(Zun3DGeneralParameters& parameters) {
    MutexLock lock(m_engineMutex);
    parameters = m_general3D;
}

// Stores one float value and marks just that id. The id ZUN_3D_FIRST_TWEAK + 2, for example,
// writes m_tweak[2].
void ZunEngineInternal::Set3DGeneralParameterf(int id, float value) {
    MutexLock lock(m_engineMutex);
    if (id == ZUN_3D_DOPPLER_FACTOR) {
        m_general3D.m_dopplerFactor = value;
    } else if (id == ZUN_3D_SPEED_OF_SOUND) {
        m_general3D.m_speedOfSound = value;
    } else if (IsTweak(id)) {
        m_general3D.m_tweak[id - ZUN_3D_FIRST_TWEAK] = value;
    } else {
        // Leaving here keeps an id of another kind from reaching m_3dDirty, where it could index
        // outside the array.
        return;
    }
    m_3dDirty[id] = true;
}

// An id that is not one of these floats leaves value as the caller set it, so initialise it before
// the call.
void ZunEngineInternal::Get3DGeneralParameterf(int id, float& value) {
    MutexLock lock(m_engineMutex);
    if (id == ZUN_3D_DOPPLER_FACTOR) {
        value = m_general3D.m_dopplerFactor;
    } else if (id == ZUN_3D_SPEED_OF_SOUND) {
        value = m_general3D.m_speedOfSound;
    } else if (IsTweak(id)) {
        value = m_general3D.m_tweak[id - ZUN_3D_FIRST_TWEAK];
    }
}

// The integer counterpart of Set3DGeneralParameterf; other ids return before the dirty flag is
// written.
void ZunEngineInternal::Set3DGeneralParameteri(int id, int value) {
    MutexLock lock(m_engineMutex);
    if (id == ZUN_3D_DISTANCE_MODEL) {
        m_general3D.m_distanceModel = value;
    } else if (id == ZUN_3D_SIMULATION) {
        m_general3D.m_enable3dSimulation = value;
    } else {
        return;
    }
    m_3dDirty[id] = true;
}

void ZunEngineInternal::Get3DGeneralParameteri(int id, int& value) {
    MutexLock lock(m_engineMutex);
    if (id == ZUN_3D_DISTANCE_MODEL) value = m_general3D.m_distanceModel;
}

// Sends the values marked dirty since the last pass, in id order. Without a driver it returns
// before clearing a flag, so values set early stay marked and go out once a driver exists.
void ZunEngineInternal::Update3D() {
    if (!m_driver) return;
    for (int id = 0; id < k3DParameterCount; ++id) {
        if (!m_3dDirty[id]) continue;
        m_3dDirty[id] = false;
        // The driver gets an untyped pointer, so the id alone tells it what kind of value lies
        // behind it.
        void* value = nullptr;
        switch (id) {
            case ZUN_3D_DOPPLER_FACTOR: value = &m_general3D.m_dopplerFactor; break;
            case ZUN_3D_SPEED_OF_SOUND: value = &m_general3D.m_speedOfSound; break;
            case ZUN_3D_DISTANCE_MODEL: value = &m_general3D.m_distanceModel; break;
            case ZUN_3D_SIMULATION: value = &m_general3D.m_enable3dSimulation; break;
            case kListenerPosition: value = m_listener.m_position; break;
            case kListenerVelocity: value = m_listener.m_velocity; break;
            case kListenerOrientation: {
                // Front and up travel together.
                float orientation[6];
                std::memcpy(orientation, m_listener.m_front, sizeof m_listener.m_front);
                std::memcpy(orientation + 3, m_listener.m_up, sizeof m_listener.m_up);
                m_driver->Set3DParameter(id, orientation);
                // Goes on to the next id, since the shared call below would send a null value for
                // this one.
                continue;
            }
            // Reached by ids without a case of their own. A new id that is not a tweak needs its
            // own case, or it would index m_tweak wrongly.
            default: value = &m_general3D.m_tweak[id - ZUN_3D_FIRST_TWEAK]; break;
        }
        m_driver->Set3DParameter(id, value);
    }
}

// Queues a routing change for UpdateDSP. The names are copied, so the caller's strings need to
// last just for this call. A null name drops the request, while an empty one is queued as a null
// name.
void ZunEngineInternal::SetRoutingVolume(const char* sourceBus, const char* targetBus, int routingType, float dry,
                                         float wet, float fade) {
    if (!sourceBus || !targetBus) return;
    auto* change = static_cast<BusRoutingChange*>(ZunAlloc(sizeof(BusRoutingChange)));
    if (!change) return;
    new (change) BusRoutingChange();
    change->m_sourceBus = CopyName(sourceBus);
    change->m_targetBus = CopyName(targetBus);
    change->m_routingType = routingType;
    change->m_dryVolume = dry;
    change->m_wetVolume = wet;
    change->m_fadeSeconds = fade;
    // The change is filled in before the lock is taken, so the mutex covers just the push.
    MutexLock lock(m_engineMutex);
    m_routingChanges.push_back(change);
}

// Hands the queued changes to the driver and then lets it advance by dt, so they are in place for
// that step. Without a driver the changes are still removed and freed, unlike the 3D values, which
// wait.
void ZunEngineInternal::UpdateDSP(float dt) {
    // Oldest first, so the newest change of a bus is the one that holds.
    while (!m_routingChanges.empty()) {
        BusRoutingChange* change = m_routingChanges.front();
        m_routingChanges.pop_front();
        if (m_driver) m_driver->SetDSPParameter(0, change);
        // Freed straight after the call, so the driver must not keep the pointer or the names in
        // it.
        FreeChange(change);
    }
    if (m_driver) m_driver->Update(dt);
}

// Discards changes that were never sent. The list holds plain pointers, so clearing it without
// freeing them first would leak them.
void ZunEngineInternal::FreeRoutingChanges() {
    for (BusRoutingChange* change : m_routingChanges) FreeChange(change);
    m_routingChanges.clear();
}

void ZunEngineInternal::SetStaticBusRouting(char* text) {
    MutexLock lock(m_engineMutex);
    if (m_driver) m_driver->SetStaticBusRouting(text);
}

void ZunEngineInternal::SetDynamicBusRouting(char* text) {
    MutexLock lock(m_engineMutex);
    if (m_driver) m_driver->SetDynamicBusRouting(text);
}

void ZunEngineInternal::SetSFXPresetActive(int preset, bool active, float fade) {
    MutexLock lock(m_engineMutex);
    if (m_driver) m_driver->SetSFXPresetActive(preset, active, fade);
}

// Passed straight to the bus manager and not stored here, so a setting made before the manager
// exists is lost and has to be made again.
void ZunEngineInternal::SetDSPGeneralParameter(const ZunDSPGeneralParameters& parameters) {
    MutexLock lock(m_engineMutex);
    if (MiniBusManager* manager = ExistingBusManager()) manager->SetDSPGeneralParameter(parameters);
}

// Without a bus manager, parameters keeps what the caller put in it; the two single-value getters
// below behave the same way.
void ZunEngineInternal::GetDSPGeneralParameter(ZunDSPGeneralParameters& parameters) {
    MutexLock lock(m_engineMutex);
    if (MiniBusManager* manager = ExistingBusManager()) manager->GetDSPGeneralParameter(parameters);
}

void ZunEngineInternal::SetDSPGeneralParameteri(const char* busName, int id, int value) {
    MutexLock lock(m_engineMutex);
    if (MiniBusManager* manager = ExistingBusManager()) manager->SetDSPGeneralParameteri(busName, id, value);
}

void ZunEngineInternal::SetDSPGeneralParameterf(const char* busName, int id, float value) {
    MutexLock lock(m_engineMutex);
    if (MiniBusManager* manager = ExistingBusManager()) manager->SetDSPGeneralParameterf(busName, id, value);
}

void ZunEngineInternal::GetDSPGeneralParameteri(const char* busName, int id, int& value) {
    MutexLock lock(m_engineMutex);
    if (MiniBusManager* manager = ExistingBusManager()) manager->GetDSPGeneralParameteri(busName, id, value);
}

void ZunEngineInternal::GetDSPGeneralParameterf(const char* busName, int id, float& value) {
    MutexLock lock(m_engineMutex);
    if (MiniBusManager* manager = ExistingBusManager()) manager->GetDSPGeneralParameterf(busName, id, value);
}

// False means nothing was attached, either for a null generator or because there is no bus manager
// yet; the caller can try again later.
bool ZunEngineInternal::RegisterExternalDataGenerator(MinibusDataGeneratorInterface* generator, const char* busName) {
    if (!generator) return false;
    MutexLock lock(m_engineMutex);
    MiniBusManager* manager = ExistingBusManager();
    if (!manager) return false;
    manager->AttachDataGeneratorToBus(MiniBusManager::BusIdOfName(busName), generator);
    return true;
}

// The generator alone identifies the attachment, so the caller need not remember the bus name.
void ZunEngineInternal::UnregisterExternalDataGenerator(MinibusDataGeneratorInterface* generator) {
    if (!generator) return;
    MutexLock lock(m_engineMutex);
    if (MiniBusManager* manager = ExistingBusManager()) manager->DetachDataGeneratorFromBus(generator);
}

int ZunEngineInternal::SetOutputMode(ZunOutputMode mode) { return m_driver ? m_driver->SetOutputMode(mode) : 0; }

// Returns -1 without a driver, whereas SetOutputMode and SetMicrophoneCallback return 0 in that
// case.
int ZunEngineInternal::GetOutputMode() { return m_driver ? m_driver->GetOutputMode() : -1; }

int ZunEngineInternal::SetMicrophoneCallback(RecordedAudioReceptor* receptor) {
    MutexLock lock(m_engineMutex);
    return m_driver ? m_driver->SetMicrophoneCallback(receptor) : 0;
}

void ZunEngineInternal::RemoveMicrophoneCallback() {
    MutexLock lock(m_engineMutex);
    if (m_driver) m_driver->RemoveMicrophoneCallback();
}

// Also false while there are no banks, so a false result does not by itself mean the values were
// refused.
bool ZunEngineInternal::SetPriorityBank(int bank, int minPriority, int maxVoices, int behavior) {
    return m_banks && m_banks->SetPriorityBank(bank, minPriority, maxVoices, behavior);
}

}  // namespace zun
