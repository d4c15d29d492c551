#pragma once
// One loaded sound: the stream its bytes come from and the decoder that makes them PCM,
// with the track parameters, its group and the ids of the emitters playing it. Readers
// get decoder cursors of their own (OpenCursor); an asynchronous load is finished by
// Update on the engine thread.
//
// Fields are guarded by the object mutex, the state also by the state mutex. The queued
// flag belongs to the engine's check list and is read and written under its mutex.

#include <cstdint>

#include "zun/src/Handlable.h"
#include "zun/src/SAllocator.h"
#include "zun/src/TrackParams.h"

namespace zun {

class DecoderCursorInterface;
class DecoderInterface;
class StreamCursorInterface;
class StreamInterface;

struct DataObjDebugInfo {
    int64_t m_id = -1;
    int32_t m_streamType = -1;
    int32_t m_decoderType = -1;
    int32_t m_bankId = 0;
    int32_t m_sampleRate = 0;
    int32_t m_channels = 0;
    int32_t m_bitsPerSample = 0;
    float m_duration = 0.0f;
    int32_t m_group = 0;
    int32_t m_refCount = 0;
};

class DataObj : public Handlable {
public:
    enum State : int32_t {
        STATE_FAILED = -1,
        STATE_READY = 0,
        STATE_LOADING = 3,
        STATE_DYING = 4,
    };
    // How an asynchronous load finishes.
    enum LoadingMode : int32_t {
        LOAD_OPEN = 0,
        LOAD_TO_MEMORY = 1,
        LOAD_AS_RAW = 2,
    };

    // Takes ownership of stream and decoder.
    DataObj(int64_t id, StreamInterface* stream, DecoderInterface* decoder, const TrackParams& track, int32_t group,
            int32_t state, int32_t loadingMode);
    // Destroys the decoder, then the stream.
    ~DataObj() override;

    void RegisterEmitter(int64_t id);
    void UnregisterEmitter(int64_t id);
    // The listed emitter ids, in creation order.
    ZunVector<int64_t> GetEmitterIds();
    // The newest listed emitter; false when none is listed.
    bool GetLastEmitter(int64_t& id);

    // Release requested: the next check destroys the source with its emitters.
    void NeedToDie();
    // Flagged, failed, or (without emitters) named by no handle.
    bool ShouldDie();
    bool IsReady();
    int32_t GetState();

    int32_t GetGroup();
    // Whether the group's bit is in mask (never for a group of 32 or more).
    bool IsGroup(uint32_t mask);
    // Seconds; 0 while not ready.
    float GetDuration();
    TrackParams GetTrackParams();
    int GetDecoderType();
    int GetStreamType();
    StreamInterface* GetStream();
    DecoderInterface* GetDecoder();

    void SetUserData(int32_t value);
    int32_t GetUserData();
    void SetUid(int32_t uid);
    int32_t GetUid();
    void SetPriorityBankId(int32_t bank);
    int32_t GetPriorityBankId();

    // A decoder cursor reading through a new stream cursor of its own (GetStreamCursor),
    // with its track parameters filled; null when either cannot be made.
    DecoderCursorInterface* OpenCursor();
    // Gives a cursor from OpenCursor back, with its stream cursor; null is ignored.
    void CloseCursor(DecoderCursorInterface* cursor);

    // The asynchronous load step (engine thread): does what the loading mode says once,
    // then the source is ready or failed.
    void Update();

    void GetDebugInfo(DataObjDebugInfo& info);

    // Decodes from the cursor's position until size bytes are filled or it gives no more;
    // the bytes decoded.
    static int DecodeAll(DecoderCursorInterface* cursor, unsigned char* buffer, int size);
    // Reads from the reader's position until size bytes are filled or it gives no more;
    // the bytes read.
    static int ReadAll(StreamCursorInterface* reader, unsigned char* buffer, int size);
    // The bytes a whole track of these parameters decodes to; 0 when that is nothing or
    // beyond an int.
    static int TrackBytes(const TrackParams& track);
    void PrintDebug() {}

    // Check-list membership; only under the engine's check-list mutex.
    bool IsQueued() const { return m_queued; }
    void SetQueued(bool queued) { m_queued = queued; }

private:
    DecoderCursorInterface* _OpenCursor();
    void _CloseCursor(DecoderCursorInterface* cursor);
    void SetState(int32_t state);
    // The load steps of the three modes; false on failure.
    bool LoadOpen();
    bool LoadToMemory();
    bool LoadAsRaw();
    // Reads the track parameters through a fresh cursor; false without channels.
    bool ReadTrackParams();

    int32_t m_group;
    int32_t m_bankId = 0;
    int32_t m_uid = -1;
    TrackParams m_track;
    StreamInterface* m_stream;
    DecoderInterface* m_decoder;
    ZunVector<int64_t> m_emitters;
    int32_t m_userData = -1;
    bool m_queued = false;
    bool m_die = false;
    int32_t m_state;
    int32_t m_loadingMode;
    Mutex m_stateMutex;
};

}  // namespace zun
