#pragma once
// Reader of an interactive-music container (decoder type 4). It parses the container for
// its decoder when that has not happened yet, plays it through a segment sequencer of the
// codec the format names, and adds what interactive music needs on top of decoding:
//
// - music-state requests, which may come from any thread and are applied one per decode
//   call, oldest first (beyond a small number the newest request is replaced);
// - rewinding: two snapshots of the sequencer are kept (the newer about once per second
//   of output, and every call after a state change), and a rewind restores one and
//   emulates decoding up to the wanted position. The engine uses it to drop queued audio
//   when the state changes, so the change is heard without the queue's delay.
//
// A cursor that cannot play (bad file, unknown format, no memory) reports 0 channels.

#include "zun/src/DecoderCursorInterface.h"
#include "zun/src/Mutex.h"

namespace zun {

class NativeContainer;
class NativePlaylistsManager;
class NativeSubDecoderState;
class ZunNativeSubDecoder;

class DecoderNativeCursor : public DecoderCursorInterface {
public:
    static constexpr int kMaxPendingRequests = 8;

    // container: the decoder's tables, parsed here when they still need it.
    DecoderNativeCursor(DecoderInterface* decoder, NativeContainer* container, StreamCursorInterface* stream);
    ~DecoderNativeCursor() override;

    int Decode(void* out, int bytes) override;
    bool HasData() override;
    // Back to a cursor that has played nothing; pending requests are dropped.
    void Reset() override;
    // Bytes that can be taken back; never reaches back before the last state change.
    int GetRewindLimit() override;
    // Steps back by bytes; a step larger than the snapshots cover does nothing.
    void Rewind(int bytes) override;
    // Native music has no play cursor: 0, and nothing changes.
    int Seek(unsigned sample) override;
    // Looping is defined by the playlists.
    void SetLoop(bool) override {}

    // Whether the change to the state called name is allowed after the requests already
    // pending (or from the current state); true before any state plays.
    bool IsStateChangeValid(const char* name) override;
    // Queues a change to the state called name; unknown names are ignored.
    void SetInteractiveMusicState(const char* name) override;
    // Takes the oldest pending request: a state index, or -1.
    int GetStateIndex();

    bool ParseFile();

    ZunNativeSubDecoder* GetSequencer() const { return m_sequencer; }
    int GetSnapshotInterval() const { return m_snapshotInterval; }
    int GetPendingCount();

private:
    // Frees what construction made and reports 0 channels.
    void Refuse();
    void TakeSnapshot();

    NativeContainer* m_container;
    NativePlaylistsManager* m_playlists = nullptr;
    Mutex m_mutex;
    // Oldest first.
    int32_t m_pending[kMaxPendingRequests] = {};
    int m_pendingCount = 0;
    ZunNativeSubDecoder* m_sequencer = nullptr;
    int32_t m_decodeCalls = 0;
    NativeSubDecoderState* m_olderSnapshot = nullptr;
    NativeSubDecoderState* m_newerSnapshot = nullptr;
    int32_t m_bytesSinceOlder = 0;
    int32_t m_bytesSinceNewer = 0;
    int32_t m_snapshotInterval = 0;
    int32_t m_bytesSinceChange = 0;
};

}  // namespace zun
