#pragma once
// One playing voice: a decoder cursor of its own over a data source, a ring of PCM
// buffers, and the output driver's source the engine thread uploads them to. It carries
// the voice's state machine, its gain, transport and pitch fades, and its 3D and DSP
// settings; Update advances all of it once per engine pass.
//
// Every operation takes the object mutex, except SetGainModifier (engine thread only).
// Driver-source calls are made while holding it; the driver's own locks come after.
// The source's mutex may be taken inside it (cursors are opened through the source).

#include <cstdint>

#include "zun/src/Fader.h"
#include "zun/src/Handlable.h"
#include "zun/src/TrackParams.h"

namespace zun {

class DataObj;
class DecoderCursorInterface;
class DriverSourceInterface;

// A state-change notice: stored by the emitter, not delivered by any pass.
using EmitterStateCallback = void (*)(int64_t emitterId, int status, void* user);

struct EmitterObjDebugInfo {
    int64_t m_id = -1;
    int32_t m_state = 0;
    int32_t m_requestedState = 0;
    int32_t m_group = 0;
    int32_t m_priority = 0;
    float m_gain = 0.0f;
    float m_pitch = 0.0f;
    int32_t m_bufferCount = 0;
    int32_t m_bufferSize = 0;
};

class EmitterObj : public Handlable {
public:
    // The driver source's state as last read.
    enum State : int32_t {
        STATE_ERROR = -1,
        STATE_IDLE = 0,
        STATE_PLAYING = 1,
        STATE_PAUSED = 2,
        STATE_STOPPED = 3,
    };
    // What the next update is to bring about.
    enum Request : int32_t {
        REQUEST_ERROR = -1,
        REQUEST_NONE = 0,
        REQUEST_PLAY = 1,
        REQUEST_PAUSE = 2,
        REQUEST_STOP = 3,
    };
    // GetStatus: stopped or idle, playing, paused, and while playing: fading in, fading
    // out.
    enum Status : int32_t {
        STATUS_NONE = 0,
        STATUS_PLAYING = 1,
        STATUS_PAUSED = 2,
        STATUS_STOPPED = 4,
        STATUS_FADING_IN = 17,
        STATUS_FADING_OUT = 33,
    };

    static constexpr int kParameterCount = 11;
    // A music state name holds at most this many characters.
    static constexpr int kMusicStateNameLength = 33;

    // A synchronous emitter gets its cursor here and allocates its buffers at once; an
    // asynchronous one (null cursor, asynchronous set) opens the cursor through the source
    // on its first update. Without cursor or driver source the emitter is flagged to die.
    EmitterObj(int64_t id, int32_t priority, int32_t bankId, int32_t bufferSize, DriverSourceInterface* driverSource,
               DecoderCursorInterface* cursor, DataObj* source, bool asynchronous = false);
    ~EmitterObj() override;

    void Play(float fade);
    void Stop(float fade);
    void Pause(float fade);
    void Resume(float fade);
    // The next update rewinds decoder and driver source.
    void Reset();

    void SetGain(float gain, float fade);
    float GetGain();
    // Group gain × master gain, set by every engine pass.
    void SetGainModifier(float modifier) { m_gainModifier = modifier; }
    void SetPitch(float pitch, float fade);
    float GetPitch();
    void SetLoop(bool loop);
    // The loop flag in use, and the one asked for (applied at the next update).
    bool GetLoop();
    bool GetLoopRequested();
    void SetGroup(int32_t group);
    int32_t GetGroup();
    bool IsGroup(uint32_t mask);
    void SetPriority(int32_t priority);
    int32_t GetPriority();
    int32_t GetBankId();
    bool IsInBank();
    void SetInBank(bool inBank);

    int32_t GetState();
    void SetState(int32_t state);
    int32_t GetRequestedState();
    bool IsReady();
    bool IsPlaying();
    // Playing (or asked to), or paused: what keeps a place in a voice bank.
    bool IsPlayingOrPaused();
    bool IsDone();
    bool ShouldDie();
    bool IsAlive() { return !ShouldDie(); }
    void NeedToDie();
    int32_t GetStatus();

    // Seconds into the track.
    float GetPlayCursor();
    // Moves decoder and driver source to seconds; false (nothing moved) when the decoder
    // cannot seek there or the emitter has nothing to move.
    bool SetPlayCursor(float seconds);

    void SetAutoKillAfterDone(bool autoKill);
    void SetUserData(int32_t value);
    int32_t GetUserData();

    // 3D values for the next update: integer 0, floats 1 to 7, vectors 8 (position), 9
    // (velocity) and 10 (direction); other ids are ignored.
    void Set3DParameteri(int id, int32_t value);
    void Set3DParameterf(int id, float value);
    void Set3DParameter3f(int id, float x, float y, float z);
    void Set3DParameterfv(int id, const float* vector);
    bool Get3DParameteri(int id, int32_t& value);
    bool Get3DParameterf(int id, float& value);
    bool Get3DParameterfv(int id, float* vector);
    // Id 0: the bus the voice is to move to ("AUX1", "AUX2", else the master), handed to
    // the driver source at the next update. Empty texts and other ids are ignored.
    void SetDSPParameter(int id, const char* text);

    // Interactive music: when the decoder cursor accepts the change to name, it switches
    // and the request is recorded for the next update, which drops the queued audio so
    // the change is heard soon. A name longer than its field is refused. True when the
    // change was taken.
    bool SetInteractiveMusicState(const char* name);

    void RegisterStateChangedCallback(EmitterStateCallback callback, void* user);
    void UnregisterStateChangedCallback();

    // One engine pass (engine thread).
    void Update(float dt);
    // Frees the buffers and the DSP texts (before the emitter is destroyed).
    void CleanUp();

    DataObj* GetSource() const { return m_source; }
    DriverSourceInterface* GetDriverSource() const { return m_driverSource; }
    DecoderCursorInterface* GetDecoderCursor();
    // Takes the cursor away (for the engine to give back to the source).
    DecoderCursorInterface* DetachDecoderCursor();
    int32_t GetDecoderType();
    void GetDebugInfo(EmitterObjDebugInfo& info);
    void PrintDebug() {}

private:
    // All with the object mutex held.
    bool LoadAsync();
    bool AllocateBuffers();
    // Stopped as asked, or idle with nothing asked: what IsDone reports.
    bool HasFinished() const;
    void FreeBuffers();
    void SetDefault3DParameters();
    void Push3DParameters();
    void ProcessNonNativeData();
    void ProcessNativeData();
    // Decodes one buffer into the next ring entry and uploads it; by reference when the
    // cursor hands out its own memory.
    void FeedOneBuffer(bool byReference);
    void ApplyRequestedState();
    // A shorter fade of the transport towards 0 replaces the running one.
    void ShortenTransportFade(float fade);
    void SetInteractiveMusicStateChange(const char* name);

    bool m_asynchronousPending;
    int32_t m_bytesPerSecond = 0;
    int32_t m_totalBytes = 0;
    int32_t m_group = 0;
    int32_t m_priority;
    int32_t m_bankId;
    bool m_inBank = false;

    float m_gainSent = 0.0f;
    float m_computedGain = 0.0f;
    float m_requestedGain = 1.0f;
    float m_gainModifier = 1.0f;
    Fader m_gainFader{0.0f, 1.0f, 0.0f, 0.0f, true};
    Fader m_transportFader{0.0f, 1.0f, 0.0f, 0.0f, true};
    Fader m_pitchFader{0.0f, 1.0f, 0.0f, 0.0f, true};
    float m_pitchSent = 0.0f;
    float m_pitch = 1.0f;

    bool m_loopApplied = false;
    bool m_loopRequested = false;
    int32_t m_state = STATE_IDLE;
    int32_t m_requestedState = REQUEST_NONE;
    bool m_stateChanged = false;
    bool m_restart = false;

    int32_t m_3dInt = 0;
    float m_3dFloat[8] = {};
    float m_3dVector[3][3] = {};
    bool m_3dDirty[kParameterCount] = {};

    char* m_dspCurrent = nullptr;
    char* m_dspPending = nullptr;

    void** m_buffers = nullptr;
    int32_t m_nextBuffer = 0;
    int32_t m_bufferCount = 0;
    int32_t m_bufferSize;

    DriverSourceInterface* m_driverSource;
    DecoderCursorInterface* m_cursor;
    DataObj* m_source;

    bool m_die = false;
    bool m_autoKillAfterDone = false;
    int32_t m_userData = -1;
    EmitterStateCallback m_stateCallback = nullptr;
    void* m_stateCallbackUser = nullptr;

    int32_t m_decoderType = -1;
    bool m_musicStatePending = false;
    bool m_nativeRestart = true;
    char m_musicStateName[kMusicStateNameLength + 1] = {};
};

}  // namespace zun
