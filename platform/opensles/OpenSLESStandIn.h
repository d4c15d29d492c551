#pragma once
// How tests steer and watch the OpenSL ES stand-in (OpenSLES.h). Everything here is
// process-wide and thread-safe.
//
// The PCM a player plays is stored in a WAV file named by the environment variable
// GAMECORE_OPENSLES_WAV, read by each player when it is realized (nothing is stored when it
// is unset); the header's sizes follow every buffer, so the file is whole at any time.

#include <vector>

namespace opensles {

// The steps of starting output that can be made to fail.
enum class Step {
    kNone,
    kCreateEngine,
    kRealizeEngine,
    kEngineInterface,
    kCreateOutputMix,
    kRealizeOutputMix,
    kCreatePlayer,
    kRealizePlayer,
    kPlayInterface,
    kBufferQueueInterface,
    kRegisterCallback,
};
// The step that fails, every time it is taken, until another is chosen (kNone: none).
void FailStep(Step step);

// How players go through their queues:
// - kRealTime: each buffer takes the time its frames last at the format's rate;
// - kFree: buffers are played as fast as they come;
// - kGated: a buffer is played only with a permit (Grant), as a test clock allows.
enum class Pace { kRealTime, kFree, kGated };
void SetPace(Pace pace);
// Lets the players play buffers more buffers in all (gated pace).
void Grant(int buffers);
// Waits until callbacks in all have returned since the counters were reset (false when
// that did not happen within a generous limit).
bool WaitForCallbacks(long callbacks);
// Waits until every player's thread waits with nothing it may do (nothing queued, not
// playing, or no permit), having seen every change made so far; false on the time limit.
bool WaitUntilIdle();

struct Counters {
    int enginesCreated = 0, enginesRealized = 0, enginesDestroyed = 0;
    int mixesCreated = 0, mixesRealized = 0, mixesDestroyed = 0;
    int playersCreated = 0, playersRealized = 0, playersDestroyed = 0;
    long buffersEnqueued = 0;
    // Enqueue calls refused because the queue was full.
    long enqueuesRefused = 0;
    // The most buffers any queue held at once.
    int mostQueued = 0;
    long buffersPlayed = 0;
    long callbacks = 0;
    long bytesPlayed = 0;
    int playStateChanges = 0;
};
Counters GetCounters();
// Zeroes the counters and forgets the enqueued buffers and the destructions (the objects
// live on).
void ResetCounters();

enum class ObjectKind { kEngine, kOutputMix, kPlayer };
// The kinds of the objects destroyed since the counters were reset, in the order they
// were destroyed (objects made from an engine are to go before it, players before their
// output mix).
std::vector<ObjectKind> DestroyedInOrder();
// The addresses of the last buffers enqueued (at most 64), oldest first.
std::vector<const void*> EnqueuedBuffers();

}  // namespace opensles
