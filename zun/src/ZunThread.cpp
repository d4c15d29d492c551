/*
 * Runs a callback repeatedly on its own pthread until told to stop. The constructor starts the
 * thread, whose entry function enters the _Update loop. Each pass copies the two state flags under
 * the mutex, calls the callback, measures the time with the clock and sleeps for the computed
 * pause. Stop clears the flags under the same mutex and joins.
 */
#include "zun/src/ZunThread.h"

#include <cstring>
#include <unistd.h>

namespace zun {

namespace {
constexpr int kTargetMs = 66;
constexpr int kMaxPauseMs = 33;
constexpr double kMsLimit = 1e9;

// Seconds to whole milliseconds (truncated), kept well inside int: the first period is
// measured from 0 and so spans the whole epoch.
int ToMs(double seconds) {
    double ms = seconds * 1000.0;
    if (ms > kMsLimit) ms = kMsLimit;
    if (ms < -kMsLimit) ms = -kMsLimit;
    return static_cast<int>(ms);
}
}  // namespace

ZunThread::ZunThread(Callback callback, void* user1, void* user2, const char* name, ZunClock* clock)
    : m_callback(callback), m_user1(user1), m_user2(user2), m_clock(clock ? clock : &ZunClock::System()) {
    std::strncpy(m_name, name ? name : "ZunThread", kNameCapacity - 1);
    m_name[kNameCapacity - 1] = '\0';
    if (!m_callback) {
        m_running = false;
        return;
    }
    m_started = pthread_create(&m_thread, nullptr, &ZunThread::ThreadEntry, this) == 0;
    if (!m_started) m_running = false;
}

ZunThread::~ZunThread() { Stop(); }

void ZunThread::Stop() {
    m_stateMutex.Lock();
    m_active = false;
    m_running = false;
    m_stateMutex.Unlock();
    // Makes a second Stop harmless, such as the destructor's after an explicit one: a thread may
    // be joined only once.
    if (!m_started) return;
    pthread_join(m_thread, nullptr);
    m_started = false;
}

bool ZunThread::IsRunning() {
    MutexLock lock(m_stateMutex);
    return m_running;
}

bool ZunThread::IsActive() {
    MutexLock lock(m_stateMutex);
    return m_active;
}

// At a steady period of 33 ms with 5 ms of work the pause is 66 - 33 - 5 = 28, which again makes
// 33. After a late period of 40 it shrinks to 21.
int ZunThread::ComputePause(int periodMs, int workMs) {
    int pause = kTargetMs - periodMs - workMs;
    if (pause <= 0) return 1;
    if (pause > kMaxPauseMs) return kMaxPauseMs;
    return pause;
}

void ZunThread::Sleep(int ms) { usleep(static_cast<useconds_t>(ms) * 1000); }

pthread_t ZunThread::GetCurThreadId() { return pthread_self(); }

void* ZunThread::ThreadEntry(void* self) {
    static_cast<ZunThread*>(self)->_Update();
    return nullptr;
}

void ZunThread::_Update() {
    for (;;) {
        m_stateMutex.Lock();
        bool running = m_running;
        bool active = m_active;
        m_stateMutex.Unlock();
        if (!running) return;

        double start = m_clock->Now();
        // Called with the mutex released, so a long callback does not block IsRunning or Stop's
        // flag change; Stop's join still waits for the pass to end.
        if (active) m_callback(m_user1, m_user2);
        double end = m_clock->Now();

        int period = ToMs(start - m_lastLoopStart);
        int work = ToMs(end - start);
        m_lastLoopStart = start;
        m_clock->SleepMs(ComputePause(period, work));
    }
}

}  // namespace zun
