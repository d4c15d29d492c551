// The engine's locks and its update thread: reader/writer hand-over, the thread's pacing
// under an injected clock, and handles copied from several threads at once.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "zun/src/AccessController.h"
#include "zun/src/DataObj.h"
#include "zun/src/Mutex.h"
#include "zun/src/ZunEngineInternal.h"
#include "zun/src/ZunThread.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(AccessController, WriterProceedsShortlyAfterTheLastReader) {
    zun::AccessController controller;
    controller.GetReadAccess();
    controller.GetReadAccess();
    EXPECT_EQ(controller.GetReaderCount(), 2);

    std::atomic<bool> writing{false};
    std::atomic<bool> lastReaderGone{false};
    std::atomic<int> readersSeenByWriter{-1};
    std::atomic<bool> writerSawTheRelease{false};
    std::thread writer([&] {
        controller.GetWriteAccess();
        writing = true;
        writerSawTheRelease = lastReaderGone.load();
        readersSeenByWriter = controller.GetReaderCount();
        controller.ReleaseWriteAccess();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(writing) << "readers hold the writer off";
    controller.ReleaseReadAccess();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(writing) << "one reader is still in";
    lastReaderGone = true;
    controller.ReleaseReadAccess();
    writer.join();  // the writer gets in once the last reader is out, however long it takes
    EXPECT_TRUE(writing);
    EXPECT_TRUE(writerSawTheRelease) << "the writer went in before the last reader left";
    EXPECT_EQ(readersSeenByWriter.load(), 0);
    EXPECT_FALSE(controller.HasWriter());
}

TEST(AccessController, ReadersShareWritersExclude) {
    zun::AccessController controller;
    int shared = 0;
    std::atomic<int> insideWriters{0};
    std::atomic<bool> overlap{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                if ((i + t) % 4 == 0) {
                    zun::WriteAccess access(controller);
                    if (insideWriters.fetch_add(1) != 0) overlap = true;
                    ++shared;
                    insideWriters.fetch_sub(1);
                } else {
                    zun::ReadAccess access(controller);
                    if (insideWriters.load() != 0) overlap = true;
                    volatile int seen = shared;
                    (void)seen;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_FALSE(overlap);
    EXPECT_EQ(shared, 200);
    EXPECT_EQ(controller.GetReaderCount(), 0);
}

TEST(MutexTest, TryLock) {
    zun::Mutex mutex;
    EXPECT_TRUE(mutex.TryLock());
    bool other = true;
    std::thread([&] { other = mutex.TryLock(); }).join();
    EXPECT_FALSE(other);
    mutex.Unlock();
}

// Simulated time: a pass's work and the thread's sleeps move it on; the sleeps asked for
// are recorded.
class FakeClock : public zun::ZunClock {
public:
    explicit FakeClock(double workMs) : m_workMs(workMs) {}

    double Now() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nowMs / 1000.0;
    }
    void SleepMs(int ms) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sleeps.push_back(ms);
        m_nowMs += ms;
        m_changed.notify_all();
    }
    void Work() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nowMs += m_workMs;
    }
    std::vector<int> WaitForSleeps(size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_sleeps.size() >= count; });
        return std::vector<int>(m_sleeps.begin(), m_sleeps.begin() + static_cast<long>(count));
    }

    static void Pass(void* clock, void*) { static_cast<FakeClock*>(clock)->Work(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Half milliseconds keep the truncation to whole milliseconds away from rounding.
    double m_nowMs = 1700000000000.0;
    double m_workMs;
    std::vector<int> m_sleeps;
};

TEST(ZunThread, PausesCorrectThePeriod) {
    EXPECT_EQ(zun::ZunThread::ComputePause(33, 2), 31);
    EXPECT_EQ(zun::ZunThread::ComputePause(33, 40), 1);
    EXPECT_EQ(zun::ZunThread::ComputePause(0, 0), 33);
    EXPECT_EQ(zun::ZunThread::ComputePause(1000000000, 5), 1);

    struct Case {
        double workMs;
        std::vector<int> sleeps;
    };
    // The first pass (no previous start) sleeps 1 ms; afterwards a 2.5 ms pass settles
    // into periods averaging 33 ms, and a 40.5 ms pass always sleeps 1 ms.
    const Case cases[] = {{2.5, {1, 33, 29, 33, 29, 33}}, {40.5, {1, 1, 1, 1, 1, 1}}};
    for (const Case& c : cases) {
        FakeClock clock(c.workMs);
        zun::ZunThread thread(&FakeClock::Pass, &clock, nullptr, "ZunEngine::Update", &clock);
        EXPECT_STREQ(thread.GetName(), "ZunEngine::Update");
        EXPECT_EQ(clock.WaitForSleeps(c.sleeps.size()), c.sleeps) << c.workMs;
        thread.Stop();
        EXPECT_FALSE(thread.IsRunning());
    }
}

// The pacing itself is checked on the simulated clock above; on the real one only the
// order of things: passes follow one another until Stop, and none comes after it.
TEST(ZunThread, RealClockRunsPassesUntilStopped) {
    std::atomic<int> passes{0};
    auto count = [](void* counter, void*) { static_cast<std::atomic<int>*>(counter)->fetch_add(1); };
    zun::ZunThread thread(count, &passes, nullptr, nullptr);
    EXPECT_STREQ(thread.GetName(), "ZunThread");
    EXPECT_TRUE(thread.IsRunning());
    auto deadline = Clock::now() + std::chrono::seconds(30);
    while (passes.load() < 3 && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(passes.load(), 3);
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
    int done = passes.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(passes.load(), done) << "no pass after Stop";
}

TEST(ZunThread, NullCallbackStartsNothing) {
    zun::ZunThread thread(nullptr, nullptr, nullptr, "idle");
    EXPECT_FALSE(thread.IsRunning());
    thread.Stop();
}

// Lookups and reference changes from several threads while objects of the same slot die.
TEST(HandleThreads, CopiesFromManyThreads) {
    zun::ZunEngineInternal* engine = zun::ZunEngineInternal::GetZunEngineInternal();
    std::vector<zun::Handlable*> objects;
    for (int i = 0; i < 32; ++i) {
        // Empty data sources: the engine checks the sources whose handles go.
        auto* object = new zun::DataObj(engine->m_dataSources.GetFreeHandleId(), nullptr, nullptr, zun::TrackParams(),
                                        0, zun::DataObj::STATE_READY, 0);
        object->SetSlot(engine->TakeNextSlot());
        engine->m_pendingDataSources.Add(object);
        objects.push_back(object);
    }
    std::vector<zun::DataHandle> handles;
    for (zun::Handlable* object : objects) handles.push_back(engine->MakeDataHandle(object));

    std::atomic<bool> stop{false};
    std::vector<std::thread> users;
    for (int t = 0; t < 4; ++t) {
        users.emplace_back([&, t] {
            std::vector<zun::DataHandle> mine;
            for (int i = 0; !stop; ++i) {
                mine.push_back(handles[static_cast<size_t>((i + t) % 16)]);
                if (mine.size() > 8) mine.erase(mine.begin());
            }
        });
    }
    // Merge the pending objects, then let the second half die, as the source pass would.
    {
        zun::WriteAccess data(engine->m_dataAccess);
        zun::WriteAccess pending(engine->m_pendingDataAccess);
        engine->m_dataSources.Merge(engine->m_pendingDataSources);
        engine->m_pendingDataSources.Forget();
    }
    for (size_t i = 16; i < objects.size(); ++i) {
        zun::WriteAccess data(engine->m_dataAccess);
        engine->AdvanceSlotCounter(objects[i]->GetSlot());
        engine->m_dataSources.Erase(objects[i]->GetId());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
    for (std::thread& user : users) user.join();
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(objects[i]->GetRefCount(), 1);
    handles.clear();
    delete engine;
}

}  // namespace
