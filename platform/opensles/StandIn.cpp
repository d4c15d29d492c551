/*
 * The tests' controls and the state they share with the player threads. Each control locks the one
 * mutex of State(), then edits or copies fields there. Changes to pace and permits end in
 * Changed(), which raises the generation and wakes all sleepers. The two waits sleep on that same
 * condition and give up after kWaitLimit.
 */
#include "platform/opensles/StandIn.h"

#include <chrono>

#include "platform/opensles/AudioPlayer.h"

namespace opensles {

namespace {
// Far more than any test needs, and still an end.
constexpr auto kWaitLimit = std::chrono::seconds(30);
constexpr size_t kEnqueuedKept = 64;
}  // namespace

Shared& State() {
    // Allocated once and never deleted, so a thread still running at process exit cannot meet a
    // destroyed mutex.
    static Shared* shared = new Shared();
    return *shared;
}

void FailStep(Step step) {
    Shared& shared = State();
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.failing = step;
}

void SetPace(Pace pace) {
    Shared& shared = State();
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.pace = pace;
    // Leftover permits are dropped, so a gated run starts from none.
    shared.permits = 0;
    shared.Changed();
}

void Grant(int buffers) {
    Shared& shared = State();
    std::lock_guard<std::mutex> lock(shared.mutex);
    // Permits add up: Grant(2) then Grant(3) gives 5 if none is used between. Zero or less adds
    // nothing.
    if (buffers > 0) shared.permits += buffers;
    shared.Changed();
}

bool WaitForCallbacks(long callbacks) {
    Shared& shared = State();
    std::unique_lock<std::mutex> lock(shared.mutex);
    return shared.changed.wait_for(lock, kWaitLimit, [&] { return shared.counters.callbacks >= callbacks; });
}

bool WaitUntilIdle() {
    Shared& shared = State();
    std::unique_lock<std::mutex> lock(shared.mutex);
    return shared.changed.wait_for(lock, kWaitLimit, [&] {
        for (AudioPlayer* player : shared.players) {
            // Having seen an older generation is not enough: that player may yet react to the
            // latest change.
            if (!player->IsIdle(shared.generation)) return false;
        }
        return true;
    });
}

Counters GetCounters() {
    Shared& shared = State();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.counters;
}

void ResetCounters() {
    Shared& shared = State();
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.counters = Counters();
    shared.enqueued.clear();
    shared.destroyed.clear();
}

std::vector<ObjectKind> DestroyedInOrder() {
    Shared& shared = State();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.destroyed;
}

std::vector<const void*> EnqueuedBuffers() {
    Shared& shared = State();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return std::vector<const void*>(shared.enqueued.begin(), shared.enqueued.end());
}

void NoteEnqueued(Shared& shared, const void* buffer) {
    shared.enqueued.push_back(buffer);
    // The 65th address pushes out the first.
    if (shared.enqueued.size() > kEnqueuedKept) shared.enqueued.pop_front();
}

}  // namespace opensles
