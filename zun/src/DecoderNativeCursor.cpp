/*
 * Puts a request queue, two snapshots and three byte counters around a sequencer that does the
 * decoding. Decode first takes a snapshot if one is due, then applies one queued request, then
 * decodes and adds the output to the counters; GetRewindLimit and Rewind choose a snapshot by
 * those counters. The mutex guards only the queue, so Decode, Rewind and Reset must not run at the
 * same time.
 */
#include "zun/src/DecoderNativeCursor.h"

#include <climits>
#include <utility>

#include "zun/src/NativeContainer.h"
#include "zun/src/NativeContainerParser.h"
#include "zun/src/NativePlaylistsManager.h"
#include "zun/src/NativeSubDecoderState.h"
#include "zun/src/TrackLimits.h"
#include "zun/src/ZunNativeSubDecoder.h"
#include "zun/src/ZunNativeSubDecoderIMAADPCM.h"
#include "zun/src/ZunNativeSubDecoderMSADPCM.h"
#include "zun/src/ZunNativeSubDecoderPCM.h"

namespace zun {

namespace {

// The 64-bit sum holds a long-running counter at INT_MAX instead of letting it turn negative,
// which would upset the comparisons in GetRewindLimit.
int32_t AddSaturated(int32_t counter, int32_t bytes) {
    int64_t sum = static_cast<int64_t>(counter) + bytes;
    return sum > INT_MAX ? INT_MAX : static_cast<int32_t>(sum);
}

}  // namespace

DecoderNativeCursor::DecoderNativeCursor(DecoderInterface* decoder, NativeContainer* container,
                                         StreamCursorInterface* stream)
    : DecoderCursorInterface(decoder, stream), m_container(container) {
    if (!m_stream || !m_container) return;
    if (m_container->m_needsParsing && !ParseFile()) return;
    const NativeAudioFormat& format = m_container->m_chunks.m_format;
    // The sequencer and its snapshots are sized by the channels, voices by the rate.
    if (!IsPlayableTrack("DecoderNative", format.m_channels, format.m_sampleRate)) return;

    // From here on there are allocations, so each failure goes through Refuse; the returns above
    // have nothing to free.
    m_playlists = new NativePlaylistsManager(m_container->m_playlists);
    if (!m_playlists || !m_playlists->IsValid()) {
        Refuse();
        return;
    }
    switch (m_container->m_chunks.m_format.m_formatTag) {
        case NativeAudioFormat::kPCM:
            m_sequencer = new ZunNativeSubDecoderPCM(m_stream, *m_container, m_playlists);
            break;
        case NativeAudioFormat::kIMAADPCM:
            m_sequencer = new ZunNativeSubDecoderIMAADPCM(m_stream, *m_container, m_playlists);
            break;
        case NativeAudioFormat::kMSADPCM:
            m_sequencer = new ZunNativeSubDecoderMSADPCM(m_stream, *m_container, m_playlists);
            break;
        default:
            Refuse();
            return;
    }
    if (!m_sequencer || m_sequencer->GetTrackParams().m_channels <= 0) {
        Refuse();
        return;
    }
    m_olderSnapshot = m_sequencer->CreateSnapshot();
    m_newerSnapshot = m_sequencer->CreateSnapshot();
    if (!m_olderSnapshot || !m_newerSnapshot) {
        Refuse();
        return;
    }
    m_track = m_sequencer->GetTrackParams();
    // One second of 16-bit output.
    float interval = static_cast<float>(m_track.m_channels) * static_cast<float>(m_track.m_sampleRate) * 1000.0f / 500.0f;
    // Two channels at 44100 Hz give 88200 * 1000 / 500 = 176400 bytes. The cap avoids converting a
    // float that does not fit an int32_t.
    m_snapshotInterval = interval >= static_cast<float>(INT_MAX) ? INT_MAX : interval > 0 ? static_cast<int32_t>(interval) : 0;
}

DecoderNativeCursor::~DecoderNativeCursor() { Refuse(); }

// Serves as failure path and as destructor. The sequencer was built on m_playlists, so it is
// deleted first; the nulled pointers make a second call harmless.
void DecoderNativeCursor::Refuse() {
    delete m_olderSnapshot;
    delete m_newerSnapshot;
    delete m_sequencer;
    delete m_playlists;
    m_olderSnapshot = m_newerSnapshot = nullptr;
    m_sequencer = nullptr;
    m_playlists = nullptr;
    m_track = TrackParams();
}

bool DecoderNativeCursor::ParseFile() {
    if (!m_stream || !m_container) return false;
    return NativeContainerParser(m_stream, *m_container).Parse();
}

// The newer snapshot becomes the older one and its counter moves with it; the storage of the
// former older one is overwritten, so nothing is allocated here.
void DecoderNativeCursor::TakeSnapshot() {
    std::swap(m_olderSnapshot, m_newerSnapshot);
    m_sequencer->GetState(m_newerSnapshot);
    m_bytesSinceOlder = m_bytesSinceNewer;
    m_bytesSinceNewer = 0;
}

int DecoderNativeCursor::Decode(void* out, int bytes) {
    if (!m_sequencer || !out || bytes <= 0) return 0;
    // Taken before a request is applied, so the snapshot holds the position just before this
    // call's output. With an interval of 176400 and 176128 bytes since the newer snapshot, a
    // 4096-byte call takes a new one.
    if (m_decodeCalls == 1 || m_sequencer->HasStateChanged() ||
        static_cast<int64_t>(m_bytesSinceNewer) + bytes > m_snapshotInterval) {
        TakeSnapshot();
    }
    int state = GetStateIndex();
    if (state >= 0) {
        m_sequencer->SetState(state);
        if (m_sequencer->HasStateChanged()) m_bytesSinceChange = 0;
    } else if (m_decodeCalls == 0) {
        m_sequencer->SetState(0);
    }
    int produced = m_sequencer->Decode(static_cast<int16_t*>(out), bytes);
    // The first call's output stays out of the counters, so Rewind cannot take it back.
    if (m_decodeCalls >= 1) {
        m_bytesSinceOlder = AddSaturated(m_bytesSinceOlder, produced);
        m_bytesSinceNewer = AddSaturated(m_bytesSinceNewer, produced);
        m_bytesSinceChange = AddSaturated(m_bytesSinceChange, produced);
    }
    if (m_decodeCalls < INT_MAX) ++m_decodeCalls;
    return produced;
}

bool DecoderNativeCursor::HasData() { return m_sequencer ? m_sequencer->HasData() : false; }

// With the counters at 0 no rewind can reach the old contents of the snapshots.
void DecoderNativeCursor::Reset() {
    if (!m_sequencer) return;
    m_sequencer->Reset();
    m_decodeCalls = 0;
    m_bytesSinceOlder = m_bytesSinceNewer = m_bytesSinceChange = 0;
    MutexLock lock(m_mutex);
    m_pendingCount = 0;
}

int DecoderNativeCursor::GetRewindLimit() {
    // No snapshot was taken since the change.
    if (m_bytesSinceNewer >= m_bytesSinceChange) return 0;
    // Picks the oldest snapshot taken after the change. With 210000 and 40000 bytes since the two
    // snapshots, a change 300000 bytes ago gives 210000, one 100000 bytes ago gives 40000.
    return m_bytesSinceOlder < m_bytesSinceChange ? m_bytesSinceOlder : m_bytesSinceNewer;
}

// Restores the nearest snapshot at or before the wanted position and replays the gap. With 40000
// and 210000 bytes since the two, going back 30000 replays 10000 from the newer, going back 50000
// replays 160000 from the older.
void DecoderNativeCursor::Rewind(int bytes) {
    if (!m_sequencer || bytes <= 0) return;
    if (bytes <= m_bytesSinceNewer) {
        m_sequencer->SetState(m_newerSnapshot);
        int32_t replay = m_bytesSinceNewer - bytes;
        if (replay > 0) m_sequencer->EmulateDecode(replay);
        m_bytesSinceOlder -= bytes;
        m_bytesSinceNewer = replay;
        return;
    }
    if (bytes > m_bytesSinceOlder) return;
    m_sequencer->SetState(m_olderSnapshot);
    int32_t replay = m_bytesSinceOlder - bytes;
    if (replay > 0) m_sequencer->EmulateDecode(replay);
    // The newer snapshot now lies ahead of the position: one is taken here instead.
    m_sequencer->GetState(m_newerSnapshot);
    m_bytesSinceOlder = replay;
    m_bytesSinceNewer = 0;
}

int DecoderNativeCursor::Seek(unsigned sample) { return m_sequencer ? m_sequencer->Seek(sample) : -1; }

bool DecoderNativeCursor::IsStateChangeValid(const char* name) {
    if (!m_sequencer || !m_container) return false;
    int to = m_container->FindState(name);
    int from = -1;
    {
        MutexLock lock(m_mutex);
        from = m_pendingCount > 0 ? m_pending[0] : m_sequencer->GetCurrentState();
    }
    return m_sequencer->IsStateChangeValid(from, to);
}

void DecoderNativeCursor::SetInteractiveMusicState(const char* name) {
    if (!m_container) return;
    int index = m_container->FindState(name);
    // Negative indices are never queued, which leaves -1 free to mean an empty queue in
    // GetStateIndex.
    if (index < 0) return;
    MutexLock lock(m_mutex);
    // Beyond the limit the newest request gives way to the one that comes now.
    if (m_pendingCount == kMaxPendingRequests) {
        m_pending[kMaxPendingRequests - 1] = index;
        return;
    }
    m_pending[m_pendingCount++] = index;
}

int DecoderNativeCursor::GetStateIndex() {
    MutexLock lock(m_mutex);
    if (m_pendingCount == 0) return -1;
    int oldest = m_pending[0];
    // Shifting at most seven entries keeps the oldest at index 0: a queue of 3, 5, 2 returns 3 and
    // leaves 5, 2.
    for (int i = 1; i < m_pendingCount; ++i) m_pending[i - 1] = m_pending[i];
    --m_pendingCount;
    return oldest;
}

int DecoderNativeCursor::GetPendingCount() {
    MutexLock lock(m_mutex);
    return m_pendingCount;
}

}  // namespace zun
