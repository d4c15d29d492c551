// The emitter's construction, transport, settings and queries. The per-pass update and
// the feeding of the driver source are in EmitterObjUpdate.cpp.

#include "zun/src/EmitterObj.h"

#include <cfloat>
#include <cstring>

#include "zun/src/Console.h"
#include "zun/src/DataObj.h"
#include "zun/src/DecoderCursorInterface.h"
#include "zun/src/DriverSourceInterface.h"
#include "zun/src/GroupMask.h"

namespace zun {

namespace {

// Returns a ZunAlloc copy including the terminator, which the caller must release with ZunFree, or
// null when the allocation fails. The text must not be null, because strlen reads it at once.
char* CopyText(const char* text) {
    size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(ZunAlloc(length + 1));
    if (copy) std::memcpy(copy, text, length + 1);
    return copy;
}

}  // namespace

// Construction reports failure through m_die alone: the object still exists, and ShouldDie returns
// true from then on, whatever its state or references.
EmitterObj::EmitterObj(int64_t id, int32_t priority, int32_t bankId, int32_t bufferSize,
                       DriverSourceInterface* driverSource, DecoderCursorInterface* cursor, DataObj* source,
                       bool asynchronous)
    : Handlable(id),
      m_asynchronousPending(asynchronous),
      m_priority(priority),
      m_bankId(bankId),
      m_bufferSize(bufferSize),
      m_driverSource(driverSource),
      m_cursor(cursor),
      m_source(source) {
    SetDefault3DParameters();
    if (source) m_decoderType = source->GetDecoderType();
    if (asynchronous) {
        // Without a source there is nothing to open the cursor through later, so waiting for the
        // first update would be pointless. The buffers stay unallocated on this path because their
        // layout depends on the cursor.
        if (!driverSource || !source) m_die = true;
        return;
    }
    // The order of the tests matters: AllocateBuffers dereferences both cursor and driver source,
    // so it may run only after both are known to be non-null.
    if (!cursor || !driverSource || !AllocateBuffers()) m_die = true;
}

// CleanUp may have run before; it leaves null pointers and a zero count, so this second pass frees
// nothing twice. Cursor and driver source are not released here.
EmitterObj::~EmitterObj() { CleanUp(); }

// Derives the byte figures from the track format, then builds the ring. For 16-bit stereo at 44100
// Hz a frame is 4 bytes and a second 176400 bytes. The products are formed in 64 bits and capped
// at INT32_MAX, which such a track reaches after about 3.4 hours. On false, the pointer array may
// remain allocated until FreeBuffers.
bool EmitterObj::AllocateBuffers() {
    const TrackParams& track = m_cursor->GetTrackParams();
    int64_t frameBytes = static_cast<int64_t>(track.m_channels) * track.m_bitsPerSample / 8;
    int64_t perSecond = frameBytes * track.m_sampleRate;
    int64_t total = frameBytes * track.m_sampleCount;
    m_bytesPerSecond = perSecond > INT32_MAX ? INT32_MAX : static_cast<int32_t>(perSecond);
    m_totalBytes = total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);

    bool cursorReferences = m_cursor->AllowBufferReference();
    int wanted = 1;
    // A driver source that keeps references to uploaded memory needs one buffer more than it has
    // queue slots: with 3 slots the ring has 4, leaving one to fill while the others are queued. A
    // cursor that hands out its own memory needs just a single null entry.
    if (m_driverSource->AllowBufferReference() && !cursorReferences) wanted = m_driverSource->GetBufferCount() + 1;
    if (wanted < 1) wanted = 1;
    m_buffers = static_cast<void**>(ZunAlloc(sizeof(void*) * static_cast<size_t>(wanted)));
    if (!m_buffers) return false;
    m_bufferCount = 0;
    for (int i = 0; i < wanted; ++i) {
        void* buffer = nullptr;
        if (!cursorReferences) {
            buffer = m_bufferSize > 0 ? ZunAlloc(static_cast<size_t>(m_bufferSize)) : nullptr;
            // A failed allocation ends the ring early. The buffers obtained so far are kept, and
            // the result is false only when there are none, which includes a buffer size of zero
            // or less.
            if (!buffer) break;
        }
        m_buffers[m_bufferCount++] = buffer;
    }
    m_nextBuffer = 0;
    return m_bufferCount > 0;
}

void EmitterObj::FreeBuffers() {
    for (int i = 0; m_buffers && i < m_bufferCount; ++i) ZunFree(m_buffers[i]);
    ZunFree(m_buffers);
    m_buffers = nullptr;
    m_bufferCount = 0;
    m_nextBuffer = 0;
}

// Queued PCM is referenced, not copied, by the driver source, so it must be done with these
// buffers before they are freed here.
void EmitterObj::CleanUp() {
    MutexLock lock(m_mutex);
    FreeBuffers();
    ZunFree(m_dspCurrent);
    ZunFree(m_dspPending);
    m_dspCurrent = nullptr;
    m_dspPending = nullptr;
}

// Array indices are the parameter ids, so float slot 0 is skipped: id 0 is the integer. No dirty
// flag is set, so these defaults do not count as changes to be pushed.
void EmitterObj::SetDefault3DParameters() {
    m_3dInt = 0;
    m_3dFloat[1] = FLT_MAX;
    m_3dFloat[2] = 1.0f;
    m_3dFloat[3] = 1.0f;
    m_3dFloat[4] = 360.0f;
    m_3dFloat[5] = 360.0f;
    m_3dFloat[6] = 0.0f;
    m_3dFloat[7] = FLT_MAX;
    std::memset(m_3dVector, 0, sizeof m_3dVector);
}

void EmitterObj::Play(float fade) {
    MutexLock lock(m_mutex);
    // A voice on its way into a pause climbs from its present level, say 0.4, instead of dropping
    // to silence first. Every other case starts from 0.
    float start = m_requestedState == REQUEST_PAUSE ? m_transportFader.GetValue() : 0.0f;
    m_transportFader = Fader(start, 1.0f, 0.0f, fade, false);
    m_requestedState = REQUEST_PLAY;
}

// Compares with the time left, not the full length: with 0.5 s left of a 2 s fade, a request for 1
// s is ignored, while one for 0.2 s starts a new fade from the current level to 0. Callers hold
// the mutex.
void EmitterObj::ShortenTransportFade(float fade) {
    float left = m_transportFader.m_duration - m_transportFader.m_elapsed;
    if (fade < left) m_transportFader = Fader(m_transportFader.GetValue(), 0.0f, 0.0f, fade, false);
}

void EmitterObj::Stop(float fade) {
    MutexLock lock(m_mutex);
    if (m_state == STATE_PLAYING) {
        // A repeated stop can only hasten the fade already running, never restart or lengthen it.
        if (m_requestedState == REQUEST_STOP) {
            ShortenTransportFade(fade);
            return;
        }
        m_requestedState = REQUEST_STOP;
        m_transportFader = Fader(m_transportFader.GetValue(), 0.0f, 0.0f, fade, false);
        return;
    }
    // Nothing is sounding, so there is nothing to fade: the fade time is ignored and the fader is
    // put back to its initial, already done setting.
    m_requestedState = REQUEST_STOP;
    m_transportFader = Fader(0.0f, 1.0f, 0.0f, 0.0f, true);
}

void EmitterObj::Pause(float fade) {
    MutexLock lock(m_mutex);
    // A pending stop outranks a pause: the request stays a stop and only its fade may get shorter.
    if (m_requestedState == REQUEST_PAUSE || m_requestedState == REQUEST_STOP) {
        ShortenTransportFade(fade);
        return;
    }
    // With nothing requested, or an error, there is no playback to pause and the call has no
    // effect.
    if (m_requestedState != REQUEST_PLAY) return;
    m_requestedState = REQUEST_PAUSE;
    if (m_state == STATE_PLAYING) {
        m_transportFader = Fader(m_transportFader.GetValue(), 0.0f, 0.0f, fade, false);
    } else {
        m_transportFader = Fader(0.0f, 1.0f, 0.0f, 0.0f, true);
    }
}

// Works during the fade into a pause as well as once paused, but cannot revive a voice asked to
// stop. The fade continues from the fader's present value, so a pause interrupted halfway does not
// jump.
void EmitterObj::Resume(float fade) {
    MutexLock lock(m_mutex);
    bool pausing = m_requestedState == REQUEST_PAUSE;
    bool paused = m_state == STATE_PAUSED && m_requestedState != REQUEST_STOP;
    if (!pausing && !paused) return;
    m_requestedState = REQUEST_PLAY;
    m_transportFader = Fader(m_transportFader.GetValue(), 1.0f, 0.0f, fade, false);
}

void EmitterObj::Reset() {
    MutexLock lock(m_mutex);
    // Only a flag is set; neither decoder nor driver source is touched on the calling thread.
    m_restart = true;
}

// The fade starts from the fader's current value, so a change made during another fade continues
// from the level reached. The new target is recorded at once in m_requestedGain.
void EmitterObj::SetGain(float gain, float fade) {
    MutexLock lock(m_mutex);
    m_requestedGain = gain;
    m_gainFader = Fader(m_gainFader.GetValue(), gain, 0.0f, fade, false);
}

// Returns the computed gain, which SetGain does not write, so a value just set is not necessarily
// what comes back.
float EmitterObj::GetGain() {
    MutexLock lock(m_mutex);
    return m_computedGain;
}

void EmitterObj::SetPitch(float pitch, float fade) {
    MutexLock lock(m_mutex);
    m_pitch = pitch;
    m_pitchFader = Fader(m_pitchFader.GetValue(), pitch, 0.0f, fade, false);
}

// Unlike GetGain, this returns the requested target immediately, even while the pitch fade is
// still running.
float EmitterObj::GetPitch() {
    MutexLock lock(m_mutex);
    return m_pitch;
}

void EmitterObj::SetLoop(bool loop) {
    MutexLock lock(m_mutex);
    m_loopRequested = loop;
}

bool EmitterObj::GetLoop() {
    MutexLock lock(m_mutex);
    return m_loopApplied;
}

bool EmitterObj::GetLoopRequested() {
    MutexLock lock(m_mutex);
    return m_loopRequested;
}

void EmitterObj::SetGroup(int32_t group) {
    MutexLock lock(m_mutex);
    m_group = group;
}

int32_t EmitterObj::GetGroup() {
    MutexLock lock(m_mutex);
    return m_group;
}

bool EmitterObj::IsGroup(uint32_t mask) { return IsGroupInMask(GetGroup(), mask); }

void EmitterObj::SetPriority(int32_t priority) {
    MutexLock lock(m_mutex);
    m_priority = priority;
}

int32_t EmitterObj::GetPriority() {
    MutexLock lock(m_mutex);
    return m_priority;
}

int32_t EmitterObj::GetBankId() {
    MutexLock lock(m_mutex);
    return m_bankId;
}

bool EmitterObj::IsInBank() {
    MutexLock lock(m_mutex);
    return m_inBank;
}

void EmitterObj::SetInBank(bool inBank) {
    MutexLock lock(m_mutex);
    m_inBank = inBank;
}

// Returns the stored state without asking the driver source, so it is only as recent as the last
// write.
int32_t EmitterObj::GetState() {
    MutexLock lock(m_mutex);
    return m_state;
}

void EmitterObj::SetState(int32_t state) {
    MutexLock lock(m_mutex);
    m_state = state;
}

int32_t EmitterObj::GetRequestedState() {
    MutexLock lock(m_mutex);
    return m_requestedState;
}

// Says only that no asynchronous opening is outstanding. A synchronous emitter is ready from
// construction, even if it is flagged to die.
bool EmitterObj::IsReady() {
    MutexLock lock(m_mutex);
    return !m_asynchronousPending;
}

// A Play not yet carried out counts already, and so does a voice still sounding while it fades
// towards a pause or stop.
bool EmitterObj::IsPlaying() {
    MutexLock lock(m_mutex);
    return m_state == STATE_PLAYING || m_requestedState == REQUEST_PLAY;
}

bool EmitterObj::IsPlayingOrPaused() {
    MutexLock lock(m_mutex);
    return m_state == STATE_PLAYING || m_requestedState == REQUEST_PLAY || m_state == STATE_PAUSED;
}

// State and request must agree: calling Play on a stopped voice changes the request, so it no
// longer counts as finished. A new emitter with no request does count. No lock is taken here
// because the callers hold it.
bool EmitterObj::HasFinished() const {
    return (m_state == STATE_STOPPED && m_requestedState == REQUEST_STOP) ||
           (m_state == STATE_IDLE && m_requestedState == REQUEST_NONE);
}

bool EmitterObj::IsDone() {
    MutexLock lock(m_mutex);
    return HasFinished();
}

// References keep a finished emitter alive, but they do not protect one that is flagged to die or
// in the error state.
bool EmitterObj::ShouldDie() {
    MutexLock lock(m_mutex);
    return (HasFinished() && m_refCount == 0) || m_die || m_state == STATE_ERROR;
}

void EmitterObj::NeedToDie() {
    MutexLock lock(m_mutex);
    m_die = true;
}

int32_t EmitterObj::GetStatus() {
    MutexLock lock(m_mutex);
    switch (m_state) {
        case STATE_IDLE:
        case STATE_STOPPED:
            return STATUS_STOPPED;
        case STATE_PLAYING:
            // An unfinished transport fade is told apart by the request: towards play it is fading
            // in, towards pause or stop fading out.
            if (m_transportFader.m_done) return STATUS_PLAYING;
            return m_requestedState == REQUEST_PLAY ? STATUS_FADING_IN : STATUS_FADING_OUT;
        case STATE_PAUSED:
            return STATUS_PAUSED;
        default:
            return STATUS_NONE;
    }
}

float EmitterObj::GetPlayCursor() {
    MutexLock lock(m_mutex);
    // The byte figures stay zero until AllocateBuffers has run, so this also guards the modulo and
    // the division below.
    if (!m_driverSource || m_totalBytes < 1 || m_bytesPerSecond <= 0) return 0.0f;
    // Offsets beyond the track wrap round: at 176400 bytes per second, offset 900000 in a
    // 705600-byte track leaves 194400, about 1.1 s.
    int offset = m_driverSource->GetByteOffset() % m_totalBytes;
    return static_cast<float>(offset) / static_cast<float>(m_bytesPerSecond);
}

bool EmitterObj::SetPlayCursor(float seconds) {
    MutexLock lock(m_mutex);
    if (!m_driverSource || !m_cursor) return false;
    const TrackParams& track = m_cursor->GetTrackParams();
    if (track.m_sampleCount <= 0) return false;
    // Negative values and NaN both fail the comparison and become the start of the track.
    double position = seconds > 0.0f ? static_cast<double>(seconds) : 0.0;
    double frames = static_cast<double>(track.m_sampleRate) * position;
    // Beyond every track: the decoder refuses it.
    if (frames > static_cast<double>(UINT32_MAX)) frames = static_cast<double>(UINT32_MAX);
    // The cap above keeps this conversion in range; fractions of a frame are dropped. At 44100 Hz,
    // 1.5 s gives frame 66150.
    auto sample = static_cast<unsigned>(frames);
    // The decoder goes first: a track that cannot be reached there leaves everything as
    // it is, so what is heard and what the cursor reports stay together.
    if (m_cursor->Seek(sample) != 0) {
        Console::PrintStatic(1, "EmitterObj: the decoder cannot seek to %.3f s; the play cursor stays\n",
                             static_cast<double>(seconds));
        return false;
    }
    // The 64-bit cast comes first so the whole product is formed in 64 bits. Frame 66150 of 16-bit
    // stereo lies at byte 264600.
    int64_t offset = static_cast<int64_t>(track.m_channels) * track.m_bitsPerSample / 8 * sample;
    m_driverSource->Reset();
    m_driverSource->SetByteOffset(offset > INT32_MAX ? INT32_MAX : static_cast<int>(offset));
    // A pause does not survive the move: with the request now a stop, Resume refuses and Play is
    // needed to start again.
    if (m_requestedState == REQUEST_PAUSE) m_requestedState = REQUEST_STOP;
    return true;
}

void EmitterObj::SetAutoKillAfterDone(bool autoKill) {
    MutexLock lock(m_mutex);
    m_autoKillAfterDone = autoKill;
}

void EmitterObj::SetUserData(int32_t value) {
    MutexLock lock(m_mutex);
    m_userData = value;
}

int32_t EmitterObj::GetUserData() {
    MutexLock lock(m_mutex);
    return m_userData;
}

void EmitterObj::Set3DParameteri(int id, int32_t value) {
    if (id != 0) return;
    MutexLock lock(m_mutex);
    m_3dInt = value;
    m_3dDirty[0] = true;
}

void EmitterObj::Set3DParameterf(int id, float value) {
    // The check also protects the array, which has 8 floats; ids 8 to 10 belong to the vectors.
    if (id < 1 || id > 7) return;
    MutexLock lock(m_mutex);
    m_3dFloat[id] = value;
    m_3dDirty[id] = true;
}

// Takes no lock itself; the id check and locking happen in the call it forwards to.
void EmitterObj::Set3DParameter3f(int id, float x, float y, float z) {
    const float vector[3] = {x, y, z};
    Set3DParameterfv(id, vector);
}

void EmitterObj::Set3DParameterfv(int id, const float* vector) {
    if (id < 8 || id > 10 || !vector) return;
    MutexLock lock(m_mutex);
    // Vector ids 8 to 10 map to rows 0 to 2, while the dirty flag keeps the full id as its index.
    std::memcpy(m_3dVector[id - 8], vector, sizeof m_3dVector[0]);
    m_3dDirty[id] = true;
}

bool EmitterObj::Get3DParameteri(int id, int32_t& value) {
    if (id != 0) return false;
    MutexLock lock(m_mutex);
    value = m_3dInt;
    return true;
}

// Returns the stored value, whether or not it has been pushed yet. On false, value is left
// unchanged.
bool EmitterObj::Get3DParameterf(int id, float& value) {
    if (id < 1 || id > 7) return false;
    MutexLock lock(m_mutex);
    value = m_3dFloat[id];
    return true;
}

bool EmitterObj::Get3DParameterfv(int id, float* vector) {
    if (id < 8 || id > 10 || !vector) return false;
    MutexLock lock(m_mutex);
    std::memcpy(vector, m_3dVector[id - 8], sizeof m_3dVector[0]);
    return true;
}

void EmitterObj::SetDSPParameter(int id, const char* text) {
    if (id != 0 || !text || !text[0]) return;
    // The copy is made before locking, so the engine thread is not held up by the allocation, and
    // a failed one leaves the earlier pending text in place.
    char* copy = CopyText(text);
    if (!copy) return;
    MutexLock lock(m_mutex);
    // A text still waiting is replaced, so the last one set wins.
    ZunFree(m_dspPending);
    m_dspPending = copy;
}

bool EmitterObj::SetInteractiveMusicState(const char* name) {
    // The length is checked before anything changes, so a long name is refused instead of being
    // cut to a different state name.
    if (!name || std::strlen(name) > static_cast<size_t>(kMusicStateNameLength)) return false;
    MutexLock lock(m_mutex);
    // The engine thread decodes through the same cursor: the switch happens under the
    // object mutex, between two of its passes.
    if (!m_cursor || !m_cursor->IsStateChangeValid(name)) return false;
    m_cursor->SetInteractiveMusicState(name);
    SetInteractiveMusicStateChange(name);
    return true;
}

void EmitterObj::SetInteractiveMusicStateChange(const char* name) {
    std::strncpy(m_musicStateName, name, kMusicStateNameLength);
    // strncpy writes no terminator when the name fills all 33 characters, so the extra last byte
    // is set explicitly.
    m_musicStateName[kMusicStateNameLength] = '\0';
    m_musicStatePending = true;
}

// Function and user pointer change under one lock, so a reader holding the mutex never sees a
// mismatched pair.
void EmitterObj::RegisterStateChangedCallback(EmitterStateCallback callback, void* user) {
    MutexLock lock(m_mutex);
    m_stateCallback = callback;
    m_stateCallbackUser = user;
}

void EmitterObj::UnregisterStateChangedCallback() {
    MutexLock lock(m_mutex);
    m_stateCallback = nullptr;
    m_stateCallbackUser = nullptr;
}

DecoderCursorInterface* EmitterObj::GetDecoderCursor() {
    MutexLock lock(m_mutex);
    return m_cursor;
}

// Ownership passes to the caller. Afterwards SetPlayCursor and SetInteractiveMusicState find a
// null cursor and return false.
DecoderCursorInterface* EmitterObj::DetachDecoderCursor() {
    MutexLock lock(m_mutex);
    DecoderCursorInterface* cursor = m_cursor;
    m_cursor = nullptr;
    return cursor;
}

int32_t EmitterObj::GetDecoderType() {
    MutexLock lock(m_mutex);
    return m_decoderType;
}

// One lock covers the whole copy, so the values belong to the same moment. The gain reported is
// the computed one, not the requested one.
void EmitterObj::GetDebugInfo(EmitterObjDebugInfo& info) {
    MutexLock lock(m_mutex);
    info.m_id = m_id;
    info.m_state = m_state;
    info.m_requestedState = m_requestedState;
    info.m_group = m_group;
    info.m_priority = m_priority;
    info.m_gain = m_computedGain;
    info.m_pitch = m_pitch;
    info.m_bufferCount = m_bufferCount;
    info.m_bufferSize = m_bufferSize;
}

}  // namespace zun
