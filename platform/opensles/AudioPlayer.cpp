/*
 * Plays queued PCM buffers on a thread per player and reports each finished one through a
 * callback. The static interface functions find their player from the handle, change its state
 * under the shared mutex and signal the change; Run wakes, takes the oldest buffer, appends it to
 * the capture, lets its time pass if the pace asks for that, then removes it and calls back. Play
 * state, queue, callback and the waiting flags are guarded by the shared mutex, which is released
 * around the capture write and the callback. Destruction sets the quit flag and joins the thread
 * before the capture is closed.
 */
#include "platform/opensles/AudioPlayer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace opensles {

// Both tables are filled by position, so the entries must keep the order of the members in
// SLPlayItf_ and SLBufferQueueItf_.
const SLPlayItf_ AudioPlayer::kPlayTable = {&AudioPlayer::SetPlayState, &AudioPlayer::GetPlayState};
const SLBufferQueueItf_ AudioPlayer::kQueueTable = {&AudioPlayer::Enqueue, &AudioPlayer::Clear,
                                                    &AudioPlayer::GetQueueState, &AudioPlayer::RegisterCallback};

AudioPlayer::AudioPlayer(const PlayerFormat& format)
    : Object(Kind::kPlayer), m_format(format), m_play{&kPlayTable, this}, m_queueItf{&kQueueTable, this} {}

SLresult AudioPlayer::OnRealize(Shared& shared) {
    const char* path = std::getenv("GAMECORE_OPENSLES_WAV");
    if (path && *path) m_capture.Open(path, m_format.channels, m_format.rate, m_format.bits);
    // Object::Realize holds the shared mutex here, so the new thread blocks at the top of Run
    // until realization has finished.
    m_thread = std::thread(&AudioPlayer::Run, this);
    shared.players.push_back(this);
    return SL_RESULT_SUCCESS;
}

SLresult AudioPlayer::OnGetInterface(Shared& shared, SLInterfaceID iid, void* out) {
    if (iid == SL_IID_PLAY) {
        if (Fails(shared, Step::kPlayInterface)) return SL_RESULT_RESOURCE_ERROR;
        *static_cast<SLPlayItf*>(out) = m_play.Handle();
        return SL_RESULT_SUCCESS;
    }
    if (iid == SL_IID_BUFFERQUEUE) {
        if (Fails(shared, Step::kBufferQueueInterface)) return SL_RESULT_RESOURCE_ERROR;
        *static_cast<SLBufferQueueItf*>(out) = m_queueItf.Handle();
        return SL_RESULT_SUCCESS;
    }
    return SL_RESULT_FEATURE_UNSUPPORTED;
}

void AudioPlayer::OnDestroy() {
    Shared& shared = State();
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        // Set under the mutex because Run tests it under the same mutex; the change can't fall
        // between that test and the wait and be missed.
        m_quit = true;
        shared.players.erase(std::remove(shared.players.begin(), shared.players.end(), this), shared.players.end());
        shared.Changed();
    }
    // A callback in flight returns first; the caller must not hold what the callback takes.
    if (m_thread.joinable()) m_thread.join();
    // Closed only after the join, since Run appends to the capture without holding the mutex.
    m_capture.Close();
}

// A woken thread leaves m_waiting true until it has the mutex back, so the flag alone is not
// enough: a thread that last looked at generation 7 is not idle for generation 8.
bool AudioPlayer::IsIdle(unsigned long generation) const { return m_waiting && m_seen == generation; }

bool AudioPlayer::MayPlay(const Shared& shared) const {
    if (m_playState != SL_PLAYSTATE_PLAYING || m_queue.empty()) return false;
    return shared.pace != Pace::kGated || shared.permits > 0;
}

void AudioPlayer::LetPlay(std::unique_lock<std::mutex>& lock, SLuint32 size) {
    Shared& shared = State();
    // For 16-bit stereo a frame is 2 * 16 / 8 = 4 bytes, so 4096 bytes are 1024 frames, and at
    // 44100 Hz they last 1024 * 1000000 / 44100 = 23219 microseconds. The 64-bit type keeps the
    // product from overflowing.
    int frameBytes = m_format.channels * m_format.bits / 8;
    auto length = std::chrono::microseconds(static_cast<int64_t>(size) / frameBytes * 1000000 / m_format.rate);
    auto now = std::chrono::steady_clock::now();
    // A player that stood still starts its clock afresh.
    if (m_due < now) m_due = now;
    m_due += length;
    // The mutex is released while waiting, so the queue may change. Only quitting ends the wait
    // early; after a stop or clear the thread still waits out the buffer's time.
    shared.changed.wait_until(lock, m_due, [&] { return m_quit; });
}

void AudioPlayer::Run() {
    Shared& shared = State();
    std::unique_lock<std::mutex> lock(shared.mutex);
    while (!m_quit) {
        if (!MayPlay(shared)) {
            m_waiting = true;
            // Noted under the same lock as the failed MayPlay test, so m_seen names exactly the
            // state in which nothing could be played.
            m_seen = shared.generation;
            shared.changed.notify_all();
            shared.changed.wait(lock);
            m_waiting = false;
            continue;
        }
        // The permit is spent when a buffer is taken, even if a stop or clear drops that buffer
        // before it finishes.
        if (shared.pace == Pace::kGated) --shared.permits;
        // Copied but left in the queue while it plays, so it still counts in GetQueueState and
        // against the limit in Enqueue: with two buffers allowed, one playing and one waiting, a
        // third is refused.
        Queued playing = m_queue.front();
        lock.unlock();
        m_capture.Append(playing.data, playing.size);
        lock.lock();
        if (shared.pace == Pace::kRealTime) LetPlay(lock, playing.size);
        // Stopping or clearing the queue meanwhile dropped the buffer: no callback for it.
        if (m_quit || m_queue.empty() || m_queue.front().serial != playing.serial) continue;
        // Removed before the callback, so the callback finds a free slot for its next Enqueue.
        m_queue.pop_front();
        ++m_playIndex;
        ++shared.counters.buffersPlayed;
        shared.counters.bytesPlayed += playing.size;
        // Callback and context are copied together under the lock, so a concurrent
        // RegisterCallback can't mix an old one with a new one. The call itself is made unlocked
        // because Enqueue takes the same non-recursive mutex.
        slBufferQueueCallback callback = m_callback;
        void* context = m_context;
        lock.unlock();
        if (callback) callback(m_queueItf.Handle(), context);
        lock.lock();
        ++shared.counters.callbacks;
        shared.Changed();
    }
}

SLresult AudioPlayer::SetPlayState(SLPlayItf self, SLuint32 state) {
    AudioPlayer* player = InterfaceSlot<SLPlayItf_, AudioPlayer>::OwnerOf(self);
    if (!player) return SL_RESULT_PARAMETER_INVALID;
    if (state != SL_PLAYSTATE_STOPPED && state != SL_PLAYSTATE_PAUSED && state != SL_PLAYSTATE_PLAYING) {
        return SL_RESULT_PARAMETER_INVALID;
    }
    Shared& shared = State();
    std::lock_guard<std::mutex> lock(shared.mutex);
    player->m_playState = state;
    // Pausing keeps the queue, and a buffer already taken still finishes and calls back; only
    // stopping drops them.
    if (state == SL_PLAYSTATE_STOPPED) player->m_queue.clear();
    ++shared.counters.playStateChanges;
    shared.Changed();
    return SL_RESULT_SUCCESS;
}

SLresult AudioPlayer::GetPlayState(SLPlayItf self, SLuint32* state) {
    AudioPlayer* player = InterfaceSlot<SLPlayItf_, AudioPlayer>::OwnerOf(self);
    if (!player || !state) return SL_RESULT_PARAMETER_INVALID;
    Shared& shared = State();
    std::lock_guard<std::mutex> lock(shared.mutex);
    *state = player->m_playState;
    return SL_RESULT_SUCCESS;
}

SLresult AudioPlayer::Enqueue(SLBufferQueueItf self, const void* buffer, SLuint32 size) {
    AudioPlayer* player = InterfaceSlot<SLBufferQueueItf_, AudioPlayer>::OwnerOf(self);
    if (!player || !buffer || size == 0) return SL_RESULT_PARAMETER_INVALID;
    int frameBytes = player->m_format.channels * player->m_format.bits / 8;
    // Only whole frames are accepted: with 4-byte frames, 4096 bytes pass and 4098 are refused.
    // CheckPlayerRoute admits only formats with at least one byte per frame, so the divisor is not
    // zero.
    if (size % static_cast<SLuint32>(frameBytes) != 0) return SL_RESULT_PARAMETER_INVALID;
    Shared& shared = State();
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (player->m_queue.size() >= static_cast<size_t>(player->m_format.buffers)) {
        ++shared.counters.enqueuesRefused;
        return SL_RESULT_BUFFER_INSUFFICIENT;
    }
    player->m_queue.push_back(Queued{buffer, size, player->m_nextSerial++});
    ++shared.counters.buffersEnqueued;
    shared.counters.mostQueued = std::max(shared.counters.mostQueued, static_cast<int>(player->m_queue.size()));
    NoteEnqueued(shared, buffer);
    shared.Changed();
    return SL_RESULT_SUCCESS;
}

SLresult AudioPlayer::Clear(SLBufferQueueItf self) {
    AudioPlayer* player = InterfaceSlot<SLBufferQueueItf_, AudioPlayer>::OwnerOf(self);
    if (!player) return SL_RESULT_PARAMETER_INVALID;
    Shared& shared = State();
    std::lock_guard<std::mutex> lock(shared.mutex);
    player->m_queue.clear();
    shared.Changed();
    return SL_RESULT_SUCCESS;
}

SLresult AudioPlayer::GetQueueState(SLBufferQueueItf self, SLBufferQueueState* state) {
    AudioPlayer* player = InterfaceSlot<SLBufferQueueItf_, AudioPlayer>::OwnerOf(self);
    if (!player || !state) return SL_RESULT_PARAMETER_INVALID;
    Shared& shared = State();
    std::lock_guard<std::mutex> lock(shared.mutex);
    state->count = static_cast<SLuint32>(player->m_queue.size());
    // Counts finished buffers only; neither stopping nor clearing resets it.
    state->playIndex = player->m_playIndex;
    return SL_RESULT_SUCCESS;
}

SLresult AudioPlayer::RegisterCallback(SLBufferQueueItf self, slBufferQueueCallback callback, void* context) {
    AudioPlayer* player = InterfaceSlot<SLBufferQueueItf_, AudioPlayer>::OwnerOf(self);
    if (!player) return SL_RESULT_PARAMETER_INVALID;
    Shared& shared = State();
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (Fails(shared, Step::kRegisterCallback)) return SL_RESULT_RESOURCE_ERROR;
    player->m_callback = callback;
    player->m_context = context;
    return SL_RESULT_SUCCESS;
}

}  // namespace opensles
