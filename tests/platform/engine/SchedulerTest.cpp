/*
 * Checks the scheduler's order, pausing and removal, changes made during a callback, and timers
 * driven by the director's clock. Recorders append their names to a list reached through a global
 * pointer, and the tests compare that list. The fixture sets the pointer before each test and
 * clears it after; the clock test has no fixture and does so itself.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"

using namespace engine;

namespace {

std::vector<std::string>* g_calls = nullptr;

// Recorders are members or locals, not heap objects. Their own first reference is not released, so
// the scheduler's releases cannot bring the count to zero and delete them.
class Recorder : public Ref {
public:
    explicit Recorder(std::string name) : m_name(std::move(name)) {}
    void update(float) override { g_calls->push_back(m_name); }
    void tick(float dt) {
        g_calls->push_back(m_name + ".tick");
        lastDt = dt;
    }
    float lastDt = 0;

private:
    std::string m_name;
};

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls = &calls; }
    // The scheduler drops its targets first, while the recorders still exist and g_calls is still
    // set.
    void TearDown() override {
        scheduler->unscheduleAll();
        scheduler->release();
        g_calls = nullptr;
    }
    std::vector<std::string> calls;
    // Members outlive TearDown, where the scheduler lets go of them.
    Recorder a{"a"}, b{"b"}, c{"c"}, d{"d"};
    Scheduler* scheduler = new Scheduler;
};

// c has the lowest priority value and goes first; b and d share 0 and keep the order they were
// added in; a comes last with 5. Had the second call for a counted, -100 would put it before b.
TEST_F(SchedulerTest, UpdatesRunByPriorityWithMinimumFirstAndDuplicatesIgnored) {
    scheduler->scheduleUpdateForTarget(&a, 5, false);
    scheduler->scheduleUpdateForTarget(&b, 0, false);
    scheduler->scheduleUpdateForTarget(&c, INT_MIN, false);
    scheduler->scheduleUpdateForTarget(&d, 0, false);
    scheduler->scheduleUpdateForTarget(&a, -100, false);  // ignored: a is already scheduled
    scheduler->update(0.016f);
    EXPECT_EQ(calls, (std::vector<std::string>{"c", "b", "d", "a"}));
    EXPECT_EQ(scheduler->updateCount(), 4u);
}

TEST_F(SchedulerTest, PausedUpdatesDoNotRunUntilResumed) {
    scheduler->scheduleUpdateForTarget(&a, 0, true);
    scheduler->update(0.1f);
    EXPECT_TRUE(calls.empty());
    scheduler->resumeTarget(&a);
    scheduler->update(0.1f);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(SchedulerTest, UnscheduleAllStopsUpdatesAndTimers) {
    scheduler->scheduleUpdateForTarget(&a, 0, false);
    scheduler->schedule(schedule_selector(Recorder::tick), &a, 0, false);
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    ASSERT_FALSE(calls.empty());
    calls.clear();
    scheduler->unscheduleAll();
    EXPECT_EQ(a.getReferenceCount(), 1);  // the scheduler let go of its references
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_TRUE(calls.empty());
}

class SelfRemover : public Ref {
public:
    void update(float) override {
        ++runs;
        // With the scheduler holding the only reference, this object must survive until update
        // returns: the next line still reads its members.
        m_scheduler->unscheduleUpdateForTarget(this);
        m_scheduler->scheduleUpdateForTarget(m_late, 0, false);
    }
    Scheduler* m_scheduler = nullptr;
    Recorder* m_late = nullptr;
    int runs = 0;
};

TEST_F(SchedulerTest, ChangesMadeInsideACallbackAreSafe) {
    auto* remover = new SelfRemover;
    remover->m_scheduler = scheduler;
    remover->m_late = &d;
    scheduler->scheduleUpdateForTarget(remover, 0, false);
    remover->release();  // only the scheduler holds it now
    scheduler->update(0.1f);  // deletes the remover after its update; late waits a frame
    EXPECT_TRUE(calls.empty());
    scheduler->update(0.1f);
    EXPECT_EQ(calls, std::vector<std::string>{"d"});
}

TEST(SchedulerClockTest, TimerFiresAtItsIntervalWithAnInjectedClock) {
    std::vector<std::string> calls;
    g_calls = &calls;
    double now = 100.0;
    Director* director = Director::getInstance();
    director->setClock([&now] { return now; });
    Recorder r("r");  // outlives the timer: unscheduled below
    director->getScheduler()->schedule(schedule_selector(Recorder::tick), &r, 0.5f, false);
    int fired = 0;
    std::vector<int> firedAtFrame;
    for (int frame = 1; frame <= 12; ++frame) {
        // 0.125 is exact in binary, so four steps make exactly 0.5: frames 2 to 5, then 6 to 9.
        now += 0.125;
        director->mainLoop();
        if (static_cast<int>(calls.size()) > fired) {
            fired = static_cast<int>(calls.size());
            firedAtFrame.push_back(frame);
        }
    }
    // Frame 1 starts the clock (delta 0) and anchors the timer; then it gathers 0.125 s
    // per frame and fires when 0.5 s have passed, starting again from 0.
    EXPECT_EQ(firedAtFrame, (std::vector<int>{5, 9}));
    // The callback is given the frame's step, not the 0.5 interval.
    EXPECT_FLOAT_EQ(r.lastDt, 0.125f);
    director->getScheduler()->unscheduleAllForTarget(&r);
    g_calls = nullptr;
}

}  // namespace
