/*
 * Holds a sound's stream and decoder, hands out cursors over them and finishes asynchronous loads.
 * Update runs one of three load steps: read the track parameters, copy the stream's bytes to
 * memory first, or decode the whole track and swap in a raw decoder. Each step reports success,
 * which Update turns into the ready or failed state. Registered emitters, the reference count, the
 * die flag and the state together decide in ShouldDie whether the object can go. Methods with a
 * leading underscore and the load steps expect m_mutex to be held already.
 */
#include "zun/src/DataObj.h"

#include <algorithm>
#include <climits>

#include "zun/src/DecoderCursorInterface.h"
#include "zun/src/DecoderInterface.h"
#include "zun/src/DecoderRaw.h"
#include "zun/src/FileIOHooks.h"
#include "zun/src/GroupMask.h"
#include "zun/src/StreamCursorInterface.h"
#include "zun/src/StreamInterface.h"
#include "zun/src/StreamMemoryBuffer.h"

namespace zun {

namespace {

// A memory stream that takes buffer over; when it cannot be made the buffer is freed.
StreamInterface* AdoptAsMemoryStream(unsigned char* buffer, int size) {
    StreamMemoryBufferParams memory;
    memory.m_buffer = buffer;
    memory.m_size = size;
    memory.m_takeOwnership = 1;
    StreamInterface* stream = StreamMemoryBufferFactory(&memory);
    // The buffer is disposed of on both paths, so callers must not free it after this function
    // returns, even when it returns null.
    if (!stream) ZunFree(buffer);
    return stream;
}

}  // namespace

DataObj::DataObj(int64_t id, StreamInterface* stream, DecoderInterface* decoder, const TrackParams& track,
                 int32_t group, int32_t state, int32_t loadingMode)
    : Handlable(id),
      m_group(group),
      m_track(track),
      m_stream(stream),
      m_decoder(decoder),
      m_state(state),
      m_loadingMode(loadingMode) {}

DataObj::~DataObj() {
    delete m_decoder;
    delete m_stream;
}

void DataObj::RegisterEmitter(int64_t id) {
    MutexLock lock(m_mutex);
    m_emitters.push_back(id);
}

void DataObj::UnregisterEmitter(int64_t id) {
    MutexLock lock(m_mutex);
    // Removes one occurrence and ignores an unknown id. The others keep their order, which
    // GetLastEmitter relies on.
    auto it = std::find(m_emitters.begin(), m_emitters.end(), id);
    if (it != m_emitters.end()) m_emitters.erase(it);
}

// Returns a copy, so the caller can walk the ids without holding the mutex while emitters come and
// go.
ZunVector<int64_t> DataObj::GetEmitterIds() {
    MutexLock lock(m_mutex);
    return m_emitters;
}

bool DataObj::GetLastEmitter(int64_t& id) {
    MutexLock lock(m_mutex);
    if (m_emitters.empty()) return false;
    id = m_emitters.back();
    return true;
}

void DataObj::NeedToDie() {
    {
        MutexLock lock(m_mutex);
        // The flag outlasts the state: if a running Update overwrites STATE_DYING with ready,
        // ShouldDie still answers true.
        m_die = true;
    }
    SetState(STATE_DYING);
}

bool DataObj::ShouldDie() {
    bool failed = GetState() == STATE_FAILED;
    MutexLock lock(m_mutex);
    if (m_die || failed) return true;
    // A listed emitter keeps the sound alive after the last reference is gone, and a reference
    // keeps it alive without emitters.
    return m_emitters.empty() && m_refCount == 0;
}

bool DataObj::IsReady() { return GetState() == STATE_READY; }

int32_t DataObj::GetState() {
    // The state has its own mutex so that it can be read while Update holds m_mutex for the length
    // of a load.
    MutexLock lock(m_stateMutex);
    return m_state;
}

void DataObj::SetState(int32_t state) {
    MutexLock lock(m_stateMutex);
    m_state = state;
}

int32_t DataObj::GetGroup() {
    MutexLock lock(m_mutex);
    return m_group;
}

bool DataObj::IsGroup(uint32_t mask) { return IsGroupInMask(GetGroup(), mask); }

float DataObj::GetDuration() {
    // Checked before m_mutex is taken, so asking about a loading sound gives 0 at once instead of
    // waiting for the load. When ready, 88200 samples at 44100 Hz give 2 seconds.
    if (!IsReady()) return 0.0f;
    MutexLock lock(m_mutex);
    if (m_track.m_sampleRate <= 0) return 0.0f;
    return static_cast<float>(m_track.m_sampleCount) / static_cast<float>(m_track.m_sampleRate);
}

TrackParams DataObj::GetTrackParams() {
    MutexLock lock(m_mutex);
    return m_track;
}

int DataObj::GetDecoderType() {
    MutexLock lock(m_mutex);
    // -1 means no decoder, since 0 is already TYPE_RAW.
    return m_decoder ? m_decoder->GetType() : -1;
}

int DataObj::GetStreamType() {
    MutexLock lock(m_mutex);
    return m_stream ? m_stream->GetType() : -1;
}

// The stream stays owned by this object. LoadToMemory and LoadAsRaw delete and replace it, so a
// pointer fetched before loading ends must not be kept; the same goes for GetDecoder after a raw
// load.
StreamInterface* DataObj::GetStream() {
    MutexLock lock(m_mutex);
    return m_stream;
}

DecoderInterface* DataObj::GetDecoder() {
    MutexLock lock(m_mutex);
    return m_decoder;
}

void DataObj::SetUserData(int32_t value) {
    MutexLock lock(m_mutex);
    m_userData = value;
}

int32_t DataObj::GetUserData() {
    MutexLock lock(m_mutex);
    return m_userData;
}

void DataObj::SetUid(int32_t uid) {
    MutexLock lock(m_mutex);
    m_uid = uid;
}

int32_t DataObj::GetUid() {
    MutexLock lock(m_mutex);
    return m_uid;
}

void DataObj::SetPriorityBankId(int32_t bank) {
    MutexLock lock(m_mutex);
    m_bankId = bank;
}

int32_t DataObj::GetPriorityBankId() {
    MutexLock lock(m_mutex);
    return m_bankId;
}

DecoderCursorInterface* DataObj::OpenCursor() {
    MutexLock lock(m_mutex);
    return _OpenCursor();
}

void DataObj::CloseCursor(DecoderCursorInterface* cursor) {
    MutexLock lock(m_mutex);
    _CloseCursor(cursor);
}

// Caller holds m_mutex. The load steps use this form because Update has already locked it.
DecoderCursorInterface* DataObj::_OpenCursor() {
    if (!m_stream || !m_decoder) return nullptr;
    StreamCursorInterface* streamCursor = m_stream->CreateNewCursor();
    if (!streamCursor) return nullptr;
    DecoderCursorInterface* cursor = m_decoder->CreateNewCursor(streamCursor);
    // Without a decoder cursor nobody else would give the stream cursor back.
    if (!cursor) m_stream->DestroyCursor(streamCursor);
    return cursor;
}

void DataObj::_CloseCursor(DecoderCursorInterface* cursor) {
    if (!cursor) return;
    // Fetched first, because the decoder cursor is gone after the next step. It is destroyed
    // before the stream cursor it reads through.
    StreamCursorInterface* streamCursor = cursor->GetStreamCursor();
    if (m_decoder) {
        m_decoder->DestroyCursor(cursor);
    } else {
        delete cursor;
    }
    if (!streamCursor) return;
    if (m_stream) {
        m_stream->DestroyCursor(streamCursor);
    } else {
        delete streamCursor;
    }
}

int DataObj::DecodeAll(DecoderCursorInterface* cursor, unsigned char* buffer, int size) {
    int filled = 0;
    while (cursor && filled < size) {
        // A decoder may return less than asked, so the rest is requested again; zero or a negative
        // result ends the loop, which otherwise would not finish.
        int got = cursor->Decode(buffer + filled, size - filled);
        if (got <= 0) break;
        filled += got;
    }
    return filled;
}

// Works like DecodeAll on raw bytes. A null reader yields 0, which LoadToMemory treats as a short
// read.
int DataObj::ReadAll(StreamCursorInterface* reader, unsigned char* buffer, int size) {
    int got = 0;
    while (reader && got < size) {
        int n = reader->Read(buffer + got, size - got);
        if (n <= 0) break;
        got += n;
    }
    return got;
}

int DataObj::TrackBytes(const TrackParams& track) {
    if (track.m_channels <= 0 || track.m_bitsPerSample < 8 || track.m_sampleCount <= 0) return 0;
    // Widened to 64 bits before multiplying, so the limit test sees the true size. Two channels,
    // 44100 samples and 16 bits give 2 * 44100 * 2 = 176400 bytes.
    int64_t bytes = static_cast<int64_t>(track.m_channels) * track.m_sampleCount * (track.m_bitsPerSample / 8);
    return bytes > INT_MAX ? 0 : static_cast<int>(bytes);
}

bool DataObj::ReadTrackParams() {
    DecoderCursorInterface* cursor = _OpenCursor();
    if (!cursor) return false;
    m_track = cursor->GetTrackParams();
    _CloseCursor(cursor);
    // m_track is overwritten even when this returns false.
    return m_track.m_channels >= 1;
}

void DataObj::Update() {
    if (GetState() != STATE_LOADING) return;
    // Held through the whole load, so OpenCursor and the other users of m_mutex wait until stream,
    // decoder and track agree.
    MutexLock lock(m_mutex);
    bool loaded = true;
    switch (m_loadingMode) {
        case LOAD_OPEN: loaded = LoadOpen(); break;
        case LOAD_TO_MEMORY: loaded = LoadToMemory(); break;
        case LOAD_AS_RAW: loaded = LoadAsRaw(); break;
        // An unknown mode loads nothing and ends up ready with the track parameters from the
        // constructor.
        default: break;
    }
    // Set last, so a thread that sees ready cannot overtake a step that is still replacing the
    // stream.
    SetState(loaded ? STATE_READY : STATE_FAILED);
}

bool DataObj::LoadOpen() { return ReadTrackParams(); }

bool DataObj::LoadToMemory() {
    int size = m_stream ? m_stream->Size() : 0;
    if (size <= 0) return false;
    auto* buffer = static_cast<unsigned char*>(ZunAlloc(static_cast<size_t>(size)));
    if (!buffer) return false;
    StreamCursorInterface* reader = m_stream->CreateNewCursor();
    int got = ReadAll(reader, buffer, size);
    m_stream->DestroyCursor(reader);
    // A partial copy is refused. The original stream is still in place, as it is deleted only once
    // its replacement exists.
    if (got != size) {
        ZunFree(buffer);
        return false;
    }
    StreamInterface* replacement = AdoptAsMemoryStream(buffer, size);
    if (!replacement) return false;
    delete m_stream;
    m_stream = replacement;
    // The decoder is kept, so the parameters are read again through a cursor on the memory stream.
    return ReadTrackParams();
}

bool DataObj::LoadAsRaw() {
    DecoderCursorInterface* cursor = _OpenCursor();
    if (!cursor) return false;
    TrackParams track = cursor->GetTrackParams();
    // A size of 0 allocates no buffer, so nothing is decoded and the load fails below.
    int size = TrackBytes(track);
    auto* buffer = size > 0 ? static_cast<unsigned char*>(ZunAlloc(static_cast<size_t>(size))) : nullptr;
    int decoded = buffer ? DecodeAll(cursor, buffer, size) : 0;
    _CloseCursor(cursor);
    // Unlike LoadToMemory, this accepts fewer bytes than expected: a track that ends early is kept
    // at its real length.
    if (decoded <= 0) {
        ZunFree(buffer);
        return false;
    }
    StreamInterface* stream = AdoptAsMemoryStream(buffer, decoded);
    if (!stream) return false;
    // Not zero, because TrackBytes has already rejected tracks without channels or with fewer than
    // 8 bits. For 16-bit stereo it is 4, so 4000 decoded bytes become 1000 samples.
    int frameBytes = track.m_channels * (track.m_bitsPerSample / 8);
    track.m_sampleCount = decoded / frameBytes;
    DecoderInterface* raw = DecoderRawFactory(&track);
    if (!raw) {
        // The buffer belongs to the stream by now and is not freed separately.
        delete stream;
        return false;
    }
    // Both replacements exist at this point, so an earlier failure leaves the old pair untouched.
    delete m_decoder;
    delete m_stream;
    m_decoder = raw;
    m_stream = stream;
    m_track = track;
    return true;
}

void DataObj::GetDebugInfo(DataObjDebugInfo& info) {
    MutexLock lock(m_mutex);
    info.m_id = m_id;
    info.m_streamType = m_stream ? m_stream->GetType() : -1;
    info.m_decoderType = m_decoder ? m_decoder->GetType() : -1;
    info.m_bankId = m_bankId;
    info.m_sampleRate = m_track.m_sampleRate;
    info.m_channels = m_track.m_channels;
    info.m_bitsPerSample = m_track.m_bitsPerSample;
    // Computed from the track directly: GetDuration would report 0 for a sound that is not ready.
    info.m_duration = m_track.m_sampleRate > 0 ? static_cast<float>(m_track.m_sampleCount) / m_track.m_sampleRate : 0.0f;
    info.m_group = m_group;
    info.m_refCount = m_refCount;
}

}  // namespace zun
