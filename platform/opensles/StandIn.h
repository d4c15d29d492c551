#pragma once
// What the stand-in's objects share: one mutex over all of them (players are few), the
// condition their threads and the tests wait on, the counters, the pace with its permits,
// the failure switch, and the record of enqueued buffers.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/opensles/OpenSLES.h"
#include "platform/opensles/OpenSLESStandIn.h"

namespace opensles {

class AudioPlayer;

// An interface as the API hands it out: the address of `table`, whose owner is found
// again from it.
template <class Table, class Owner>
struct InterfaceSlot {
    const Table* table;
    Owner* owner;

    const Table* const* Handle() const { return &table; }
    static Owner* OwnerOf(const Table* const* handle) {
        return handle ? reinterpret_cast<const InterfaceSlot*>(handle)->owner : nullptr;
    }
};

struct Shared {
    std::mutex mutex;
    // Every change a player thread or a waiting test may care about.
    std::condition_variable changed;
    Counters counters;
    Pace pace = Pace::kRealTime;
    long permits = 0;
    Step failing = Step::kNone;
    std::deque<const void*> enqueued;
    std::vector<ObjectKind> destroyed;
    // Counts the changes, so an idle thread can tell it has seen the latest one.
    unsigned long generation = 0;
    std::vector<AudioPlayer*> players;

    // With the mutex held: a change was made.
    void Changed() {
        ++generation;
        changed.notify_all();
    }
};

Shared& State();

// With the mutex held: whether the step is the one made to fail.
inline bool Fails(Shared& shared, Step step) { return shared.failing == step; }
// With the mutex held: a buffer went into a queue.
void NoteEnqueued(Shared& shared, const void* buffer);

}  // namespace opensles
