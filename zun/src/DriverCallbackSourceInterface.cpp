// The voice's queue and controls: state, uploads, gain, pitch, bus and 3D settings, and the
// dropping of queued data. The mix itself is in DriverCallbackSourceMix.cpp, the 3D
// placement in DriverCallbackSource3D.cpp.

#include "zun/src/DriverCallbackSourceInterface.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "zun/src/MiniBusManager.h"
#include "zun/src/Q14.h"

namespace zun {

// Holds a voice's ring of buffers and the settings its mix reads. UploadData fills the slot at
// m_writeIndex and marks it taken; the mix plays from m_readIndex and frees each finished slot, so
// the m_free flags tell a full ring from an empty one when both indexes meet. Init has to run
// after construction to create the ring, and after the driver rate and period are known, because
// the pitch limits are derived from them. Control calls change state under the voice mutex, and
// the next fill picks the changes up.
std::atomic<int> DriverCallbackSourceInterface::s_driverSampleRate{INT_MAX};
std::atomic<int> DriverCallbackSourceInterface::s_driverCallbackPeriod{INT_MAX};

namespace {
// What a voice's pitch step may reach (frames of source per frame of output).
constexpr int kMaxPitchQ14 = 1 << 24;
}  // namespace

DriverCallbackSourceInterface::DriverCallbackSourceInterface(const TrackParams& track, const void* driverParams,
                                                             int sourceId)
    : m_trackParams(track), m_sourceId(sourceId) {
    // 3 ms of frames, for example 132 at 44100 Hz; the mix uses it for gain ramps and for the fade
    // at the end of data.
    m_rampLength = static_cast<int>(track.m_sampleRate * 0.003);
    m_frameSize = track.m_channels * track.m_bitsPerSample / 8;
    if (driverParams) m_bufferCount = *static_cast<const int*>(driverParams);
}

// Frees the slots alone; the PCM they point to belongs to the emitter.
DriverCallbackSourceInterface::~DriverCallbackSourceInterface() { ZunFree(m_queue); }

void DriverCallbackSourceInterface::SetDriverSampleRate(int rate) {
    s_driverSampleRate.store(rate, std::memory_order_relaxed);
    MiniBusManager::GetInstance();
    MiniBusManager::SetDriverSampleRate(rate);
}

void DriverCallbackSourceInterface::SetDriverCallbackPeriod(float seconds) {
    // One Q14 unit is 1/16384 s, about 61 microseconds; a period of 0.25 s is stored as 4096.
    s_driverCallbackPeriod.store(ToQ14Within(seconds, 0, INT_MAX), std::memory_order_relaxed);
}

void DriverCallbackSourceInterface::Init() {
    MutexLock lock(m_mutex);
    m_gain = kQ14One;
    m_targetPitch = kQ14One;
    int driverRate = GetDriverSampleRate();
    // Source frames per output frame at pitch 1.0: a 22050 Hz track on a 44100 Hz driver gives
    // 0.5.
    m_rateRatio = driverRate > 0 ? static_cast<float>(m_trackParams.m_sampleRate) / static_cast<float>(driverRate) : 0.0f;
    float period = static_cast<float>(GetDriverCallbackPeriod()) / kQ14One;
    // Limits one mix to a little under 0.25 s of source. With a period of 0.02 s and a ratio of 1
    // the step may reach 0.25 / 0.0204, about 12.25, and the pitch limit on the next line becomes
    // about 4.2, leaving room for a Doppler factor of 2.9.
    m_maxStep = m_rateRatio * (0.25f / (period * 1.02f));
    m_maxPitch = m_rateRatio > 0.0f ? m_maxStep / m_rateRatio / 2.9f : 0.0f;
    m_3d = Zun3DEmitterParameters();
    m_writeIndex = 0;
    m_readIndex = 0;

    // Releases the ring of an earlier Init, so calling it again does not leak.
    ZunFree(m_queue);
    m_queue = nullptr;
    if (m_sourceId != 0 && m_bufferCount > 0) {
        m_queue = static_cast<Buffer*>(ZunAlloc(sizeof(Buffer) * static_cast<size_t>(m_bufferCount)));
    }
    if (m_queue) {
        int64_t quarter = static_cast<int64_t>(m_trackParams.m_bitsPerSample / 8) * m_trackParams.m_channels *
                          m_trackParams.m_sampleRate * 250 / 1000;
        // Rounds down to whole frames: 16-bit mono at 22050 Hz gives 11025 bytes, cut to 11024.
        // UploadData replaces this size when the slot is filled.
        if (m_frameSize > 0) quarter -= quarter % m_frameSize;
        for (int i = 0; i < m_bufferCount; ++i) {
            // ZunAlloc returns raw memory, so each slot is constructed in place; this is what
            // marks it free.
            new (&m_queue[i]) Buffer();
            m_queue[i].m_size = static_cast<int>(quarter);
        }
    }
    // Having a queue does not by itself lift an earlier STATE_UNUSABLE; Reset does that.
    if (!HasQueue()) m_state = STATE_UNUSABLE;
    m_byteOffset = 0;
}

// Afterwards HasQueue is false, which turns uploads and fills into no-ops until Init builds a new
// ring.
void DriverCallbackSourceInterface::Cleanup() {
    MutexLock lock(m_mutex);
    ZunFree(m_queue);
    m_queue = nullptr;
}

void DriverCallbackSourceInterface::GetData(int* buffer, int frames, int) { FillBuffer(buffer, frames); }

// The caller holds the mutex and has checked HasQueue. Both indexes return to the same slot, so
// the next upload lands where the mix will read.
void DriverCallbackSourceInterface::FreeAllSlots() {
    for (int i = 0; i < m_bufferCount; ++i) m_queue[i].m_free = true;
    m_writeIndex = 0;
    m_readIndex = 0;
    m_byteOffset = 0;
}

void DriverCallbackSourceInterface::Play() {
    MutexLock lock(m_mutex);
    if (m_state != STATE_UNUSABLE) m_state = STATE_PLAYING;
}

void DriverCallbackSourceInterface::Pause() {
    MutexLock lock(m_mutex);
    if (m_state != STATE_PLAYING) return;
    m_state = STATE_PAUSED;
    // Makes the fill after a resume ramp up from silence instead of starting at full level with a
    // click. The queue and the play position are kept, unlike in Stop.
    m_currentGains[0] = m_currentGains[1] = 0;
}

void DriverCallbackSourceInterface::Stop() {
    MutexLock lock(m_mutex);
    if (m_state == STATE_UNUSABLE) return;
    m_state = STATE_STOPPED;
    if (HasQueue()) FreeAllSlots();
    // Repeated here because FreeAllSlots is skipped for a voice without a queue.
    m_byteOffset = 0;
    m_currentGains[0] = m_currentGains[1] = 0;
}

void DriverCallbackSourceInterface::Reset() {
    MutexLock lock(m_mutex);
    if (!HasQueue()) return;
    // Also brings back a voice that a failed fill marked unusable, as long as it still has its
    // queue.
    m_state = STATE_IDLE;
    FreeAllSlots();
}

int DriverCallbackSourceInterface::GetState() {
    MutexLock lock(m_mutex);
    // A voice that has run dry is reported as stopped while m_state stays STATE_PLAYING, so a
    // later upload is heard without another Play.
    if (m_state == STATE_PLAYING && (!HasQueue() || m_queue[m_readIndex].m_free)) return STATE_STOPPED;
    return m_state;
}

int DriverCallbackSourceInterface::GetByteOffset() {
    MutexLock lock(m_mutex);
    return m_byteOffset;
}

void DriverCallbackSourceInterface::SetByteOffset(int offset) {
    MutexLock lock(m_mutex);
    // Changes the reported count alone; the play position in the queue does not move. Later fills
    // add the bytes they consume to this value.
    m_byteOffset = offset;
}

bool DriverCallbackSourceInterface::NeedData() {
    MutexLock lock(m_mutex);
    if (m_state == STATE_UNUSABLE || !HasQueue()) return false;
    // False once the ring is full, since the write index has then wrapped onto a slot still
    // queued. Ask this before UploadData, which ignores data for a taken slot without reporting
    // it.
    return m_queue[m_writeIndex].m_free;
}

void DriverCallbackSourceInterface::UploadData(void* data, int bytes) {
    MutexLock lock(m_mutex);
    if (bytes <= 0 || !data || m_state == STATE_UNUSABLE || !HasQueue()) return;
    Buffer& slot = m_queue[m_writeIndex];
    if (!slot.m_free) return;
    slot.m_data = static_cast<const uint8_t*>(data);
    slot.m_size = bytes;
    // The mix counts whole frames, so a trailing part of a frame is not played: 10 bytes of 4-byte
    // frames count as 2 frames.
    slot.m_uploadedSize = bytes;
    slot.m_fraction = 0;
    slot.m_framePosition = 0;
    slot.m_free = false;
    m_writeIndex = NextIndex(m_writeIndex);
}

void DriverCallbackSourceInterface::SetGain(float gain) {
    MutexLock lock(m_mutex);
    if (gain > 1.0f) {
        m_gain = kQ14One;
    } else if (!(gain > 0.0f)) {
        m_gain = 0;
    } else {
        m_gain = static_cast<int>(gain * kQ14One);
    }
}

float DriverCallbackSourceInterface::GetGain() {
    MutexLock lock(m_mutex);
    return static_cast<float>(m_gain) / kQ14One;
}

void DriverCallbackSourceInterface::SetPitch(float pitch) {
    MutexLock lock(m_mutex);
    if (pitch > m_maxPitch) {
        m_targetPitch = ToQ14Within(m_maxPitch, 1, kMaxPitchQ14);
    } else if (!(pitch > 0.0f)) {
        // The lowest pitch is one Q14 unit, 1/16384, and not 0, so the voice keeps moving through
        // its data. NaN lands here too.
        m_targetPitch = 1;
    } else {
        m_targetPitch = ToQ14Within(pitch, 1, kMaxPitchQ14);
    }
    // Nothing is audible, so the pitch jumps; the glide is advanced by FillBuffer, which does so
    // only while playing.
    if (m_state != STATE_PLAYING) {
        m_currentPitch = m_targetPitch;
        m_pitchStep = 0;
        return;
    }
    // Glide so that the target is reached in about one engine update.
    int period = GetDriverCallbackPeriod();
    double k = 1.0;
    if (period < m_smoothedUpdatePeriod && m_smoothedUpdatePeriod > 0)
        k = static_cast<double>(period) / m_smoothedUpdatePeriod;
    int difference = m_targetPitch - m_currentPitch;
    // FillBuffer adds this once per fill and snaps to the target when less than one step is left.
    // With a mix period of 164, an update period of 540 and a change from 1.0 to 2.0, the step is
    // 16384 * 164 / 540 = 4975, and the fourth fill arrives.
    m_pitchStep = static_cast<int>(difference * k);
    // A step truncated to 0 would never arrive.
    if (m_pitchStep == 0 && difference != 0) m_pitchStep = difference > 0 ? 1 : -1;
}

float DriverCallbackSourceInterface::GetPitch() {
    MutexLock lock(m_mutex);
    // The target as limited by SetPitch, not the value the glide has reached.
    return static_cast<float>(m_targetPitch) / kQ14One;
}

void DriverCallbackSourceInterface::Update(float dt) {
    MutexLock lock(m_mutex);
    int sample = ToQ14Within(dt, 0, INT_MAX / 2);
    // Moves an eighth of the way to the new sample, so one long frame barely disturbs the glide
    // length: from 540, an update of 0.05 s (819) gives 540 + 34 = 574.
    m_smoothedUpdatePeriod += (sample - m_smoothedUpdatePeriod) >> 3;
}

// A bus pulling data holds its own mutex while FillBuffer waits for the voice's; taking them in
// the opposite order here could deadlock.
void DriverCallbackSourceInterface::SetDSPParameter(int type, void* value) {
    if (m_sourceId < 0 || type != 0) return;
    // The voice mutex is not held here: the bus mutexes come before it.
    MiniBusManager* manager = MiniBusManager::GetInstance();
    if (!manager) return;
    manager->AttachDataGeneratorToBus(MiniBusManager::BusIdOfName(static_cast<const char*>(value)), this);
}

void DriverCallbackSourceInterface::Set3DParameter(int type, void* value) {
    if (m_sourceId == 0 || !value) return;
    MutexLock lock(m_mutex);
    // The type decides how value is read: an int32 for the relative flag, three floats for
    // position, velocity and direction, one float for the rest.
    const float* floats = static_cast<const float*>(value);
    switch (type) {
        case ZUN_3D_RELATIVE: m_3d.m_relative = *static_cast<const int32_t*>(value); break;
        case ZUN_3D_MAX_DISTANCE: m_3d.m_maxDistance = *floats; break;
        case ZUN_3D_REFERENCE_DISTANCE: m_3d.m_referenceDistance = *floats; break;
        case ZUN_3D_ROLLOFF: m_3d.m_rolloff = *floats; break;
        case ZUN_3D_INNER_CONE: m_3d.m_innerCone = *floats; break;
        case ZUN_3D_OUTER_CONE: m_3d.m_outerCone = *floats; break;
        case ZUN_3D_OUTER_CONE_GAIN: m_3d.m_outerConeGain = *floats; break;
        case ZUN_3D_POSITION: std::memcpy(m_3d.m_position, floats, sizeof m_3d.m_position); break;
        case ZUN_3D_VELOCITY: std::memcpy(m_3d.m_velocity, floats, sizeof m_3d.m_velocity); break;
        case ZUN_3D_DIRECTION: std::memcpy(m_3d.m_direction, floats, sizeof m_3d.m_direction); break;
        default: break;
    }
}

void DriverCallbackSourceInterface::FreeDisposableData(int bytes, int& buffersFreed, int& bytesFreed) {
    MutexLock lock(m_mutex);
    // Cleared before the checks, so the caller gets zeros on each early return.
    buffersFreed = 0;
    bytesFreed = 0;
    if (bytes <= 0 || !HasQueue() || m_frameSize <= 0 || m_queue[m_readIndex].m_free) return;

    // What the next three mixes can consume stays.
    int64_t framesPerMix = ((static_cast<int64_t>(GetDriverCallbackPeriod()) + 1) * GetDriverSampleRate()) >> kQ14Shift;
    // The added ones make up for truncation. A period of 163 at 48000 Hz gives 480 frames per mix,
    // hence 482 source frames at step 1.0 and 5784 protected bytes for 16-bit stereo.
    int64_t sourceFrames = (framesPerMix + 1) * m_resampleStep / kQ14One + 1;
    int64_t protectedBytes = static_cast<int64_t>(m_frameSize) * 3 * sourceFrames;

    // The slot where that amount ends, and the byte position inside it.
    int protectedSlot = -1;
    int64_t protectedPosition = 0;
    int index = m_readIndex;
    // Counting starts at the play position in the slot being read and at 0 in those after it. With
    // 3000 bytes left in the first slot, 5784 protected bytes end at byte 2784 of the second.
    int64_t position = static_cast<int64_t>(m_queue[index].m_framePosition) * m_frameSize;
    for (int n = 0; n < m_bufferCount && !m_queue[index].m_free; ++n) {
        int64_t left = m_queue[index].m_size - position;
        if (protectedBytes < left) {
            protectedSlot = index;
            protectedPosition = position + protectedBytes;
            break;
        }
        protectedBytes -= left;
        index = NextIndex(index);
        position = 0;
    }
    // All that is queued will be heard within three mixes: nothing can go.
    if (protectedSlot < 0) return;

    // From the newest slot back, drop whole slots, then shorten the one where the amount
    // is reached; the protected slot keeps its protected part.
    int64_t remaining = bytes;
    // The slot just before the read index is the newest end of the ring; free slots there are
    // skipped.
    index = (m_readIndex + m_bufferCount - 1) % m_bufferCount;
    for (int n = 0; n < m_bufferCount && remaining > 0; ++n, index = (index + m_bufferCount - 1) % m_bufferCount) {
        Buffer& slot = m_queue[index];
        if (slot.m_free) continue;
        // The walk ends at this slot in either branch below, so the older slots, which play
        // sooner, are not touched.
        bool isProtected = index == protectedSlot;
        if (!isProtected && slot.m_size <= remaining) {
            remaining -= slot.m_size;
            bytesFreed += slot.m_size;
            ++buffersFreed;
            slot.m_free = true;
            // The next upload has to follow the data that is kept, so the write index moves back
            // with each dropped slot.
            m_writeIndex = index;
            continue;
        }
        int64_t keep = slot.m_size - remaining;
        // The protected part outweighs the request: with 2000 bytes still to drop from a 4000-byte
        // slot protected up to 2784, 2784 stay and 1216 are freed, so the total may fall short of
        // bytes.
        if (isProtected && keep < protectedPosition) keep = protectedPosition;
        // Reached when the protected amount ended exactly at the previous slot's end, so nothing
        // in this one is needed.
        if (keep <= 0) {
            bytesFreed += slot.m_size;
            ++buffersFreed;
            slot.m_free = true;
            m_writeIndex = index;
            break;
        }
        bytesFreed += static_cast<int>(slot.m_size - keep);
        slot.m_size = static_cast<int>(keep);
        // The shortened slot stays queued, so writing continues in the one after it.
        m_writeIndex = NextIndex(index);
        break;
    }
}

}  // namespace zun
