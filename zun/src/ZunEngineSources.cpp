// The internal engine's data sources: loading, conversions, release, the handle
// operations and the source pass.

#include "zun/src/DataObj.h"
#include "zun/src/DecoderCursorInterface.h"
#include "zun/src/StreamCursorInterface.h"
#include "zun/src/StreamMemoryBuffer.h"
#include "zun/src/ZunEngineInternal.h"

namespace zun {

namespace {

constexpr int kStreamMemory = 0;
constexpr int kDecoderRaw = 0;
// Keeps the low 16 bits of the load flags as the loading mode: 0x00030002 gives 2.
constexpr int kLoadingModeMask = 0xFFFF;

// A group outside 0 to kGroupCount - 1, such as -1, becomes group 0 instead of failing the load.
int ValidGroup(int group) { return group >= 0 && group < ZunEngineInternal::kGroupCount ? group : 0; }

}  // namespace

// Takes over the stream and decoder and puts the new source in the pending container. Loading
// threads therefore need no write access to the main container; UpdateSources moves the source
// there later.
DataHandle ZunEngineInternal::AddSource(StreamInterface* stream, DecoderInterface* decoder, const TrackParams& track,
                                        int group, int state, int loadingMode) {
    DataObj* source = nullptr;
    {
        WriteAccess pending(m_pendingDataAccess);
        // The id is drawn from the main container, where the merge will put the source, although
        // it is added to the pending one first.
        int64_t id = m_dataSources.GetFreeHandleId();
        source = new DataObj(id, stream, decoder, track, ValidGroup(group), state, loadingMode);
        if (!source) {
            delete decoder;
            delete stream;
            return DataHandle();
        }
        source->SetSlot(TakeNextSlot());
        m_pendingDataSources.Add(source);
    }
    return MakeDataHandle(source);
}

// Owns the stream from the start: each failure path deletes it, so callers must not touch it after
// a failed load. A trial cursor proves that the data opens and supplies the track's format before
// a source is made.
DataHandle ZunEngineInternal::LoadWithStream(StreamInterface* stream, int decoderType, void* decoderParams,
                                             int group) {
    DecoderInterface* decoder = CreateDecoder(decoderType, decoderParams);
    if (!decoder) {
        delete stream;
        return DataHandle();
    }
    TrackParams track;
    bool opened = false;
    if (StreamCursorInterface* streamCursor = stream->CreateNewCursor()) {
        if (DecoderCursorInterface* cursor = decoder->CreateNewCursor(streamCursor)) {
            track = cursor->GetTrackParams();
            opened = true;
            // Closed before the stream cursor, because the decoder cursor was created on top of
            // it.
            decoder->DestroyCursor(cursor);
        }
        stream->DestroyCursor(streamCursor);
    }
    // A cursor that opens but reports no channel counts as a failed load.
    if (!opened || track.m_channels < 1) {
        delete decoder;
        delete stream;
        return DataHandle();
    }
    return AddSource(stream, decoder, track, group, DataObj::STATE_READY, 0);
}

DataHandle ZunEngineInternal::LoadDataSource(int streamType, void* streamParams, int decoderType, void* decoderParams,
                                             int group) {
    StreamInterface* stream = CreateStream(streamType, streamParams);
    if (!stream) return DataHandle();
    return LoadWithStream(stream, decoderType, decoderParams, group);
}

// Returns without trying the data: the source starts in the loading state with blank track values
// and is queued so that UpdateSources calls its Update. A valid handle therefore does not mean the
// data could be opened; IsReady tells that.
DataHandle ZunEngineInternal::LoadDataSourceAsync(int streamType, void* streamParams, int decoderType,
                                                  void* decoderParams, int group, int flags) {
    StreamInterface* stream = CreateStream(streamType, streamParams);
    if (!stream) return DataHandle();
    DecoderInterface* decoder = CreateDecoder(decoderType, decoderParams);
    if (!decoder) {
        delete stream;
        return DataHandle();
    }
    DataHandle handle = AddSource(stream, decoder, TrackParams(), group, DataObj::STATE_LOADING,
                                  flags & kLoadingModeMask);
    // Looks the source up again through its handle, because it may have been released since
    // AddSource returned. The read access keeps UpdateSources from deleting it before it is
    // queued.
    ReadAccess data(m_dataAccess);
    if (DataObj* source = FindData(handle)) QueueForCheck(source);
    return handle;
}

// Takes over the buffer, which must come from ZunAlloc. Ownership passes to the stream through
// m_takeOwnership, so this method frees the buffer itself only when no stream could be made.
DataHandle ZunEngineInternal::LoadFromMemory(unsigned char* buffer, int size, int decoderType, void* decoderParams,
                                             int group) {
    StreamMemoryBufferParams memory;
    memory.m_buffer = buffer;
    memory.m_size = size;
    memory.m_takeOwnership = 1;
    StreamInterface* stream = CreateStream(kStreamMemory, &memory);
    if (!stream) {
        ZunFree(buffer);
        return DataHandle();
    }
    return LoadWithStream(stream, decoderType, decoderParams, group);
}

// Decodes the whole track into one buffer and loads that as a new source in the same group; the
// original stays as it is. Read access is held throughout, so UpdateSources cannot delete the
// source during the decoding.
DataHandle ZunEngineInternal::ConvertToRawSource(DataHandle& handle) {
    ReadAccess data(m_dataAccess);
    DataObj* source = FindData(handle);
    if (!source || !source->IsReady() || !source->GetStream() || !source->GetDecoder()) return DataHandle();
    DecoderCursorInterface* cursor = source->OpenCursor();
    if (!cursor) return DataHandle();
    TrackParams track = cursor->GetTrackParams();
    int size = DataObj::TrackBytes(track);
    auto* buffer = size > 0 ? static_cast<unsigned char*>(ZunAlloc(static_cast<size_t>(size))) : nullptr;
    int decoded = 0;
    if (buffer && cursor->Seek(0) == 0) decoded = DataObj::DecodeAll(cursor, buffer, size);
    source->CloseCursor(cursor);
    // For 16-bit stereo this is 2 * (16 / 8) = 4 bytes. The check below also keeps a zero from
    // reaching the division.
    int frameBytes = track.m_channels * (track.m_bitsPerSample / 8);
    if (decoded <= 0 || frameBytes <= 0) {
        ZunFree(buffer);
        return DataHandle();
    }
    // Counts what was really decoded, which may be less than the track announced: 40000 bytes at 4
    // per frame give 10000.
    track.m_sampleCount = decoded / frameBytes;
    return LoadFromMemory(buffer, decoded, kDecoderRaw, &track, source->GetGroup());
}

// Copies the stream's bytes still encoded, and opens the copy with the same decoder type and
// parameters. Unlike ConvertToRawSource, it saves stream access but not decoding work.
DataHandle ZunEngineInternal::ConvertToRamBufferSource(DataHandle& handle) {
    ReadAccess data(m_dataAccess);
    DataObj* source = FindData(handle);
    if (!source || !source->IsReady()) return DataHandle();
    StreamInterface* stream = source->GetStream();
    DecoderInterface* decoder = source->GetDecoder();
    if (!stream || !decoder) return DataHandle();
    int size = stream->Size();
    if (size < 1) return DataHandle();
    auto* buffer = static_cast<unsigned char*>(ZunAlloc(static_cast<size_t>(size)));
    if (!buffer) return DataHandle();
    int got = 0;
    {
        // The source's mutex covers the reading through its stream and is let go before the new
        // source is loaded.
        MutexLock lock(source->GetMutex());
        StreamCursorInterface* reader = stream->CreateNewCursor();
        if (reader && reader->Seek(0, 0) == 0) got = DataObj::ReadAll(reader, buffer, size);
        stream->DestroyCursor(reader);
    }
    if (got <= 0) {
        ZunFree(buffer);
        return DataHandle();
    }
    // The new stream covers just the bytes that were read, which can be fewer than Size()
    // reported.
    return LoadFromMemory(buffer, got, decoder->GetType(), decoder->GetParam(), source->GetGroup());
}

// Puts a source on the check list at most once. The flag and the list change under the same mutex;
// a second entry would be left pointing at freed memory once the first led to deletion.
void ZunEngineInternal::QueueForCheck(DataObj* source) {
    MutexLock lock(m_checkListMutex);
    if (source->IsQueued()) return;
    source->SetQueued(true);
    m_checkList.push_back(source);
}

// Marks the source and queues it; the deletion itself happens later in UpdateSources, under write
// access.
void ZunEngineInternal::ReleaseDatasource(DataHandle& handle) {
    ReadAccess data(m_dataAccess);
    DataObj* source = FindData(handle);
    if (!source) return;
    source->NeedToDie();
    QueueForCheck(source);
}

// Read access to the main container blocks the merge, so no source can move between the two
// containers while they are walked and be missed.
void ZunEngineInternal::ReleaseDatasource(uint32_t groupMask) {
    ReadAccess data(m_dataAccess);
    auto release = [&](HandlableContainer& sources) {
        for (auto& entry : sources) {
            auto* source = static_cast<DataObj*>(entry.second);
            if (!source->IsGroup(groupMask)) continue;
            source->NeedToDie();
            QueueForCheck(source);
        }
    };
    release(m_dataSources);
    ReadAccess pending(m_pendingDataAccess);
    release(m_pendingDataSources);
}

// Kills the source's emitters, then deletes it. The caller must already have detached it from its
// container and hold write access to the data. The slot counters of the source and of the emitters
// found are moved on as they go.
void ZunEngineInternal::ReleaseDatasource(DataObj* source) {
    AdvanceSlotCounter(source->GetSlot());
    {
        // Its emitters' kills must not put it back on the check list.
        MutexLock lock(m_checkListMutex);
        source->SetQueued(true);
    }
    int64_t id = 0;
    while (source->GetLastEmitter(id)) {
        Handlable* emitter = nullptr;
        {
            // An emitter is in the main or the pending container, so both are tried. Detaching it
            // first means lookups no longer find it while it is killed, and the locks are released
            // before the kill.
            WriteAccess emitters(m_emitterAccess);
            emitter = m_emitters.Detach(id);
            if (!emitter) {
                WriteAccess pending(m_pendingEmitterAccess);
                emitter = m_pendingEmitters.Detach(id);
            }
            if (emitter) AdvanceSlotCounter(emitter->GetSlot());
        }
        if (!emitter) {
            // The id has no emitter behind it any more. Without removing it here, GetLastEmitter
            // would return it again and the loop would not end.
            source->UnregisterEmitter(id);
            continue;
        }
        _KillEmitter(static_cast<EmitterObj*>(emitter));
    }
    delete source;
}

// Fills the array with active emitters first, then pending ones. With ids 5, 6 and 7, where 6 is
// pending, and max 2, the result is 5 and 7.
int ZunEngineInternal::GetEmitterHandles(DataHandle& handle, EmitterHandle* handles, int max) {
    if (!handles || max <= 0) return 0;
    ReadAccess data(m_dataAccess);
    DataObj* source = FindData(handle);
    if (!source) return 0;
    ZunVector<int64_t> ids = source->GetEmitterIds();
    int count = 0;
    ReadAccess emitters(m_emitterAccess);
    for (int64_t id : ids) {
        if (count >= max) return count;
        if (Handlable* emitter = m_emitters.Find(id)) handles[count++] = MakeEmitterHandle(emitter);
    }
    ReadAccess pending(m_pendingEmitterAccess);
    for (int64_t id : ids) {
        if (count >= max) return count;
        // Already handled in the first loop; the read access to the main container is still held,
        // so the answer cannot have changed.
        if (m_emitters.Find(id)) continue;
        if (Handlable* emitter = m_pendingEmitters.Find(id)) handles[count++] = MakeEmitterHandle(emitter);
    }
    return count;
}

// Stops at max without reporting that more exist, so a result equal to max may be incomplete.
int ZunEngineInternal::GetAllDataSources(DataHandle* handles, int max) {
    if (!handles || max <= 0) return 0;
    int count = 0;
    ReadAccess data(m_dataAccess);
    for (auto& entry : m_dataSources) {
        if (count >= max) return count;
        handles[count++] = MakeDataHandle(entry.second);
    }
    ReadAccess pending(m_pendingDataAccess);
    for (auto& entry : m_pendingDataSources) {
        if (count >= max) return count;
        handles[count++] = MakeDataHandle(entry.second);
    }
    return count;
}

// False both for a source still loading and for a handle that finds nothing; IsValid tells the two
// apart.
bool ZunEngineInternal::IsReady(DataHandle& handle) {
    ReadAccess data(m_dataAccess);
    DataObj* source = FindData(handle);
    return source && source->IsReady();
}

bool ZunEngineInternal::IsValid(DataHandle& handle) {
    ReadAccess data(m_dataAccess);
    return FindData(handle) != nullptr;
}

float ZunEngineInternal::GetDuration(DataHandle& handle) {
    ReadAccess data(m_dataAccess);
    DataObj* source = FindData(handle);
    return source ? source->GetDuration() : 0.0f;
}

void ZunEngineInternal::SetUserData(DataHandle& handle, int value) {
    ReadAccess data(m_dataAccess);
    if (DataObj* source = FindData(handle)) source->SetUserData(value);
}

// A handle that finds nothing gives -1, which looks the same as a stored -1; GetUid has the same
// limit.
int ZunEngineInternal::GetUserData(DataHandle& handle) {
    ReadAccess data(m_dataAccess);
    DataObj* source = FindData(handle);
    return source ? source->GetUserData() : -1;
}

void ZunEngineInternal::SetUid(DataHandle& handle, int uid) {
    ReadAccess data(m_dataAccess);
    if (DataObj* source = FindData(handle)) source->SetUid(uid);
}

int ZunEngineInternal::GetUid(DataHandle& handle) {
    ReadAccess data(m_dataAccess);
    DataObj* source = FindData(handle);
    return source ? source->GetUid() : -1;
}

void ZunEngineInternal::SetPriorityBankId(DataHandle& handle, int bank) {
    ReadAccess data(m_dataAccess);
    if (DataObj* source = FindData(handle)) source->SetPriorityBankId(bank);
}

// Merges the pending sources, then works through the check list, deleting the sources marked to
// die and updating the others. While suspended it does neither, so new and released sources wait.
void ZunEngineInternal::UpdateSources() {
    if (IsSuspended()) return;
    {
        // Data access is taken before pending data access, as in the other methods that hold both;
        // the reverse order could deadlock.
        WriteAccess data(m_dataAccess);
        WriteAccess pending(m_pendingDataAccess);
        if (!m_pendingDataSources.Empty()) {
            m_dataSources.Merge(m_pendingDataSources);
            // The sources now belong to the main container, so the pending one has to let go of
            // its entries.
            m_pendingDataSources.Forget();
        }
    }
    size_t checks = 0;
    {
        MutexLock lock(m_checkListMutex);
        checks = m_checkList.size();
    }
    // Entries added during the pass wait for the next one.
    for (size_t i = 0; i < checks; ++i) {
        // Taken by hand instead of through a guard because it must be given up before the read
        // access below is requested.
        m_dataAccess.GetWriteAccess();
        DataObj* source = nullptr;
        {
            MutexLock lock(m_checkListMutex);
            if (!m_checkList.empty()) {
                source = m_checkList.front();
                m_checkList.pop_front();
            }
        }
        if (!source) {
            m_dataAccess.ReleaseWriteAccess();
            break;
        }
        if (source->ShouldDie()) {
            // A source loaded and released since the merge above is still in the pending
            // container.
            if (!m_dataSources.Detach(source->GetId())) {
                WriteAccess pending(m_pendingDataAccess);
                m_pendingDataSources.Detach(source->GetId());
            }
            // Destroyed with the write access held: no reader can be working on it.
            ReleaseDatasource(source);
            m_dataAccess.ReleaseWriteAccess();
            continue;
        }
        {
            MutexLock lock(m_checkListMutex);
            // Cleared before Update, so that a request arriving from here on can queue the source
            // again for the next pass.
            source->SetQueued(false);
        }
        m_dataAccess.ReleaseWriteAccess();
        // Update runs under read access, so other readers can go on meanwhile. The guard ends with
        // the iteration, which lets the next one take write access.
        ReadAccess data(m_dataAccess);
        source->Update();
    }
}

}  // namespace zun
