#pragma once
// The engine's update thread: runs its callback about every 33 ms. The pause after each
// pass corrects for the previous period and the pass's own work, so passes do not drift;
// it is at least 1 ms and at most 33 ms. The name lives in this object only; the
// operating-system thread is not named.

#include <pthread.h>

#include "zun/src/Mutex.h"
#include "zun/src/ZunAlloc.h"
#include "zun/src/ZunClock.h"

namespace zun {

class ZunThread : public ZunAllocated {
public:
    using Callback = void (*)(void* user1, void* user2);

    static constexpr int kNameCapacity = 64;

    // Starts the thread at once; a null callback starts none (and leaves running clear).
    // A null clock is the system clock.
    ZunThread(Callback callback, void* user1, void* user2, const char* name, ZunClock* clock = nullptr);
    // Stop(), then the state is torn down.
    ~ZunThread();
    ZunThread(const ZunThread&) = delete;
    ZunThread& operator=(const ZunThread&) = delete;

    // Ends the loop and joins the thread; never call it from the thread itself.
    void Stop();

    bool IsRunning();
    bool IsActive();
    const char* GetName() const { return m_name; }

    // Milliseconds to sleep after a pass that started periodMs after the previous one and
    // took workMs.
    static int ComputePause(int periodMs, int workMs);

    static void Sleep(int ms);
    static pthread_t GetCurThreadId();

private:
    static void* ThreadEntry(void* self);
    void _Update();

    Callback m_callback;
    void* m_user1;
    void* m_user2;
    ZunClock* m_clock;
    Mutex m_stateMutex;
    bool m_active = true;
    bool m_running = true;
    bool m_started = false;
    double m_lastLoopStart = 0.0;
    char m_name[kNameCapacity];
    pthread_t m_thread{};
};

}  // namespace zun
