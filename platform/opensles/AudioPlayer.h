#pragma once
// An audio player of PCM from a buffer queue. Realized, it runs a thread that, while the
// play state is playing, takes the oldest queued buffer, stores it in the capture file,
// lets the time of its frames pass as the pace says, removes it from the queue and calls
// the queue's callback, holding no lock of the stand-in during the call. Destroying the
// player ends and joins the thread.

#include <chrono>
#include <cstdint>
#include <deque>
#include <thread>

#include "platform/opensles/Object.h"
#include "platform/opensles/WavCapture.h"

namespace opensles {

struct PlayerFormat {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    int buffers = 0;
};

class AudioPlayer : public Object {
public:
    explicit AudioPlayer(const PlayerFormat& format);

    // With the shared mutex held: the thread waits with nothing it may do and has seen
    // every change up to generation.
    bool IsIdle(unsigned long generation) const;

protected:
    SLresult OnRealize(Shared& shared) override;
    SLresult OnGetInterface(Shared& shared, SLInterfaceID iid, void* out) override;
    void OnDestroy() override;

private:
    struct Queued {
        const void* data;
        SLuint32 size;
        unsigned long serial;
    };

    void Run();
    // With the shared mutex held: whether the thread may take the next buffer now.
    bool MayPlay(const Shared& shared) const;
    // Lets the time of a buffer of size bytes pass (real-time pace), unless the player
    // is ended first; the shared mutex is held on entry and on return.
    void LetPlay(std::unique_lock<std::mutex>& lock, SLuint32 size);

    static SLresult SetPlayState(SLPlayItf self, SLuint32 state);
    static SLresult GetPlayState(SLPlayItf self, SLuint32* state);
    static SLresult Enqueue(SLBufferQueueItf self, const void* buffer, SLuint32 size);
    static SLresult Clear(SLBufferQueueItf self);
    static SLresult GetQueueState(SLBufferQueueItf self, SLBufferQueueState* state);
    static SLresult RegisterCallback(SLBufferQueueItf self, slBufferQueueCallback callback, void* context);
    static const SLPlayItf_ kPlayTable;
    static const SLBufferQueueItf_ kQueueTable;

    PlayerFormat m_format;
    InterfaceSlot<SLPlayItf_, AudioPlayer> m_play;
    InterfaceSlot<SLBufferQueueItf_, AudioPlayer> m_queueItf;
    SLuint32 m_playState = SL_PLAYSTATE_STOPPED;
    std::deque<Queued> m_queue;
    unsigned long m_nextSerial = 0;
    SLuint32 m_playIndex = 0;
    slBufferQueueCallback m_callback = nullptr;
    void* m_context = nullptr;
    WavCapture m_capture;
    std::thread m_thread;
    bool m_quit = false;
    bool m_waiting = false;
    unsigned long m_seen = 0;
    // Real-time pace: when the buffer being played ends.
    std::chrono::steady_clock::time_point m_due{};
};

}  // namespace opensles
