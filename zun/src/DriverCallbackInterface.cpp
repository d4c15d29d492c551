/*
 * Produces each output block by pulling the master bus into a 32-bit scratch buffer and clamping
 * the result to 16 bits. Voices created here are attached to that bus, which is how they reach the
 * mix, and must be detached before they are deleted. Listener and general 3D values are only
 * stored when set, then passed to the voices at the start of the next block. The methods with a
 * leading underscore or Mixer in their name expect the caller to hold the driver mutex; FillBuffer
 * and Set3DParameter take it themselves.
 */
#include "zun/src/DriverCallbackInterface.h"

#include <cstring>

#include "zun/src/BusRoutingChange.h"
#include "zun/src/DriverAndroidSource.h"
#include "zun/src/MiniBusManager.h"
#include "zun/src/Q14.h"

namespace zun {

DriverCallbackInterface::SharedBuffer DriverCallbackInterface::m_sMixingBuffer;
DriverCallbackInterface::SharedBuffer DriverCallbackInterface::m_sWorkBuffer;
bool DriverCallbackInterface::enableNeon = false;

namespace {

void Empty(DriverCallbackInterface::SharedBuffer& buffer) {
    ZunFree(buffer.m_data);
    buffer.m_data = nullptr;
    buffer.m_capacity = 0;
}

// Grows but never shrinks, and growing discards the old contents: asking for 8192 bytes when 4096
// are held frees the block before allocating. A pointer from an earlier call is then dead. If
// allocation fails, the buffer stays empty with capacity 0, so the next call tries again.
void* Reserve(DriverCallbackInterface::SharedBuffer& buffer, int bytes) {
    if (bytes <= 0) return nullptr;
    if (buffer.m_capacity >= bytes) return buffer.m_data;
    Empty(buffer);
    buffer.m_data = ZunAlloc(static_cast<size_t>(bytes));
    if (buffer.m_data) buffer.m_capacity = bytes;
    return buffer.m_data;
}

}  // namespace

DriverCallbackInterface::DriverCallbackInterface() { SetDefaultParameter(); }

DriverCallbackInterface::~DriverCallbackInterface() {
    MutexLock lock(m_driverMutex);
    Empty(m_sMixingBuffer);
    Empty(m_sWorkBuffer);
}

// Takes no lock, so an overriding Init must hold the driver mutex around this call, or a running
// mix could lose its buffer.
void DriverCallbackInterface::Init(void*) {
    Empty(m_sWorkBuffer);
    Empty(m_sMixingBuffer);
    enableNeon = false;
}

void DriverCallbackInterface::Update(float dt) {
    MutexLock lock(m_driverMutex);
    if (MiniBusManager* manager = MiniBusManager::GetInstance()) manager->Update(dt);
}

void DriverCallbackInterface::SetDefaultParameter() {
    // Resets everything first, then points the listener along negative z with y up, since these
    // two vectors need values of their own.
    m_listenerParameters = ListenerParameters();
    const float front[3] = {0.0f, 0.0f, -1.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    std::memcpy(m_listenerParameters.m_front, front, sizeof front);
    std::memcpy(m_listenerParameters.m_up, up, sizeof up);
    m_generalParameters = Zun3DGeneralParameters();
}

// The type decides what value points to: one float for most, one 32-bit integer for the distance
// model and the simulation switch, three floats for position or velocity, and six for orientation,
// front before up. A null value or an unknown type changes nothing.
void DriverCallbackInterface::Set3DParameter(int type, void* value) {
    if (!value) return;
    MutexLock lock(m_driverMutex);
    const float* floats = static_cast<const float*>(value);
    switch (type) {
        case ZUN_3D_DOPPLER_FACTOR: m_generalParameters.m_dopplerFactor = *floats; break;
        case ZUN_3D_SPEED_OF_SOUND: m_generalParameters.m_speedOfSound = *floats; break;
        case ZUN_3D_DISTANCE_MODEL: m_generalParameters.m_distanceModel = *static_cast<const int32_t*>(value); break;
        case ZUN_3D_SIMULATION: m_generalParameters.m_enable3dSimulation = *static_cast<const int32_t*>(value); break;
        case ZUN_3D_LISTENER_POSITION:
            std::memcpy(m_listenerParameters.m_position, floats, sizeof m_listenerParameters.m_position);
            break;
        case ZUN_3D_LISTENER_VELOCITY:
            std::memcpy(m_listenerParameters.m_velocity, floats, sizeof m_listenerParameters.m_velocity);
            break;
        case ZUN_3D_LISTENER_ORIENTATION:
            std::memcpy(m_listenerParameters.m_front, floats, sizeof m_listenerParameters.m_front);
            std::memcpy(m_listenerParameters.m_up, floats + 3, sizeof m_listenerParameters.m_up);
            break;
        default:
            // Tweaks are numbered consecutively, so the third type of the range lands in
            // m_tweak[2].
            if (type >= ZUN_3D_FIRST_TWEAK && type <= ZUN_3D_LAST_TWEAK)
                m_generalParameters.m_tweak[type - ZUN_3D_FIRST_TWEAK] = *floats;
            break;
    }
}

void DriverCallbackInterface::SetDSPParameter(int type, void* value) {
    if (type != 0) return;
    if (MiniBusManager* manager = MiniBusManager::GetInstance())
        manager->SetBusRoutingVolumeChange(static_cast<BusRoutingChange*>(value));
}

void* DriverCallbackInterface::GetWorkBuffer(int bytes) { return Reserve(m_sWorkBuffer, bytes); }

// Leaves out untouched while the output is inactive, so the caller must not expect silence there.
void DriverCallbackInterface::FillBuffer(short* out, int frames) {
    MutexLock lock(m_driverMutex);
    if (IsOutputActive()) _FillBuffer(out, frames);
}

void DriverCallbackInterface::_FillBuffer(short* out, int frames) {
    // The upper limit keeps the byte count within an int: 2^24 frames need 2^27 bytes of mixing
    // buffer.
    if (!out || frames <= 0 || frames > (1 << 24)) return;
    DriverCallbackSourceInterface::Set3DParameters(m_listenerParameters, m_generalParameters);
    int values = frames * 2;
    // One int for each of the two channels, so 1024 frames take 2048 values or 8192 bytes.
    auto* mix = static_cast<int*>(Reserve(m_sMixingBuffer, values * static_cast<int>(sizeof(int))));
    if (!mix) return;
    // The buffer still holds the previous block. Clearing it also means that a missing bus manager
    // yields silence.
    std::memset(mix, 0, static_cast<size_t>(values) * sizeof(int));
    if (MiniBusManager* manager = MiniBusManager::GetInstance()) manager->GetMasterBus()->FillBuffer(mix, frames);
    // Clamping waits until the whole mix is done, so loud voices can still cancel each other out;
    // a final 60000 becomes 32767.
    for (int i = 0; i < values; ++i) out[i] = ClampToS16(mix[i]);
}

DriverSourceInterface* DriverCallbackInterface::CreateMixerSource(const TrackParams* track, const void* driverParams) {
    if (!track || !IsOutputActive()) return nullptr;
    // The voice uses up an id even if it is deleted again below for want of a bus manager.
    auto* voice = new DriverAndroidSource(*track, driverParams, m_nextSourceId++);
    if (!voice) return nullptr;
    MiniBusManager* manager = MiniBusManager::GetInstance();
    if (!manager) {
        delete voice;
        return nullptr;
    }
    manager->AttachDataGeneratorToBus(MiniBusManager::kMasterBus, voice);
    return voice;
}

// The cast is valid only for sources made by CreateMixerSource. Detaching comes before the delete,
// as the bus would otherwise keep a pointer to freed memory and follow it at the next mix.
void DriverCallbackInterface::DestroyMixerSource(DriverSourceInterface* source) {
    if (!source) return;
    auto* voice = static_cast<DriverCallbackSourceInterface*>(source);
    if (MiniBusManager* manager = MiniBusManager::GetInstance()) manager->DetachDataGeneratorFromBus(voice);
    delete voice;
}

}  // namespace zun
