// The rate limiter's allowances, refills, debts and history, driven tick by tick.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "net/RateLimiter.h"

namespace {

// The direction is used directly as the index into wakes, so kReceive and kSend both have to stay
// within 0 and 1.
class WakeCounter : public RateLimiterObject {
public:
    void OnRateAvailable(int direction) override { ++wakes[direction]; }
    int wakes[2] = {0, 0};
};

constexpr int kIn = RateLimiter::kReceive;
constexpr int kOut = RateLimiter::kSend;

// The objects vector owns everything that add() creates, and RemoveObject() only ends the
// registration. A test can therefore still use a removed object or read its wake count.
class RateLimiterTest : public ::testing::Test {
protected:
    // The starting allowance is worked out from the limit and the number of objects at this
    // moment, so the order of setLimit() and add() matters to each test. The returned pointer has
    // the base type; wake counts are read through objects[i] in the order of adding.
    RateLimiterObject* add() {
        objects.emplace_back(new WakeCounter);
        limiter.AddObject(objects.back().get());
        return objects.back().get();
    }
    RateLimiter limiter;
    std::vector<std::unique_ptr<WakeCounter>> objects;
};

}  // namespace

TEST_F(RateLimiterTest, WithoutALimitEveryAllowanceStaysUnlimited) {
    RateLimiterObject* a = add();
    RateLimiterObject* b = add();
    for (int i = 0; i < 3; ++i) {
        // Usage is counted even while nothing limits it, and it is not subtracted from an
        // unlimited allowance. Three rounds give 3 x 1000 received and 3 x 77 = 231 sent.
        a->UpdateUsage(kIn, 1000);
        b->UpdateUsage(kOut, 77);
        limiter.OnTimer();
    }
    for (RateLimiterObject* o : {a, b}) {
        EXPECT_EQ(o->allowance(kIn), RateLimiterObject::kUnlimited);
        EXPECT_EQ(o->allowance(kOut), RateLimiterObject::kUnlimited);
    }
    EXPECT_EQ(limiter.getTotalUsage(kIn), 3000);
    EXPECT_EQ(limiter.getTotalUsage(kOut), 231);
    EXPECT_EQ(limiter.getCurrentRate(kIn), 4000);  // the last period's bytes times four
}

TEST_F(RateLimiterTest, SharesRefillsAndTheBucketCap) {
    limiter.setLimit(kIn, 4000);
    RateLimiterObject* a = add();
    RateLimiterObject* b = add();
    EXPECT_EQ(a->allowance(kIn), 1000);  // 4000 / 4 / 1
    EXPECT_EQ(b->allowance(kIn), 500);   // 4000 / 4 / 2
    EXPECT_EQ(a->allowance(kOut), RateLimiterObject::kUnlimited);
    // One tick splits the quota of 1000 between two objects, so each gains 500: 1000 becomes 1500
    // and 500 becomes 1000.
    limiter.OnTimer();
    EXPECT_EQ(a->allowance(kIn), 1500);
    EXPECT_EQ(b->allowance(kIn), 1000);
    // Sixty ticks at 500 each would add 30000, more than either object still needs, so both end at
    // the cap although they started apart.
    for (int i = 0; i < 60; ++i) limiter.OnTimer();
    EXPECT_EQ(a->allowance(kIn), 20000);  // 20 ticks' worth of 1000
    EXPECT_EQ(b->allowance(kIn), 20000);
    a->UpdateUsage(kIn, 25000);
    EXPECT_EQ(a->allowance(kIn), 0);  // never below 0
}

TEST_F(RateLimiterTest, TheSurplusOfCappedObjectsGoesToTheOthers) {
    limiter.setLimit(kIn, 40);  // quota 10, cap 200
    RateLimiterObject* objectsAdded[] = {add(), add(), add()};
    int64_t before[] = {199, 199, 0};
    // This replaces the starting allowances and puts two objects one byte below the cap.
    for (int i = 0; i < 3; ++i) objectsAdded[i]->setAllowance(kIn, before[i]);
    limiter.OnTimer();  // a share of 3 each
    // The whole-number share is 10 / 3 = 3. The first two objects can take only 1 each and leave 2
    // + 2 = 4, which the third gets on top of its own share: 0 + 3 + 4 = 7.
    EXPECT_EQ(objectsAdded[0]->allowance(kIn), 200);
    EXPECT_EQ(objectsAdded[1]->allowance(kIn), 200);
    EXPECT_EQ(objectsAdded[2]->allowance(kIn), 7);
}

TEST_F(RateLimiterTest, AnUnlimitedObjectGetsExactlyTheShareAndIsNotWokenByThatTick) {
    RateLimiterObject* a = add();
    a->Wait(kIn);
    // The limit comes after add(), so the object enters the first tick with an unlimited
    // allowance. That tick has to replace the value with 1000, not add to it.
    limiter.setLimit(kIn, 4000);
    limiter.OnTimer();
    EXPECT_EQ(a->allowance(kIn), 1000);
    EXPECT_TRUE(a->IsWaiting(kIn));
    EXPECT_EQ(objects[0]->wakes[kIn], 0);
    limiter.OnTimer();  // now it is a counted object that waits: woken
    EXPECT_EQ(a->allowance(kIn), 2000);
    EXPECT_FALSE(a->IsWaiting(kIn));
    EXPECT_EQ(objects[0]->wakes[kIn], 1);
}

TEST_F(RateLimiterTest, WhatARemovedObjectUsedOfItsShareIsTakenFromTheNextOne) {
    limiter.setLimit(kIn, 4000);
    add();
    RateLimiterObject* b = add();  // 500
    // This leaves b with 200 of its 500. On removal the missing 300 becomes the debt, and the next
    // object starts with 500 - 300 = 200, which settles it.
    b->UpdateUsage(kIn, 300);
    limiter.RemoveObject(b);
    EXPECT_EQ(limiter.getDebt(kIn), 300);
    RateLimiterObject* c = add();  // share 500 of two objects
    EXPECT_EQ(c->allowance(kIn), 200);
    EXPECT_EQ(limiter.getDebt(kIn), 0);
    limiter.RemoveObject(b);  // not registered: nothing changes
    EXPECT_EQ(limiter.getDebt(kIn), 0);
    EXPECT_EQ(limiter.countObjects(), 2u);
}

TEST_F(RateLimiterTest, ADebtLargerThanTheShareLeavesTheNextObjectNothing) {
    limiter.setLimit(kIn, 4000);
    RateLimiterObject* a = add();  // 1000
    RateLimiterObject* b = add();  // 500
    a->UpdateUsage(kIn, 1000);
    b->UpdateUsage(kIn, 500);
    limiter.RemoveObject(a);  // share 500, allowance 0: debt 500
    limiter.RemoveObject(b);  // share 1000, allowance 0: debt 1500
    EXPECT_EQ(limiter.getDebt(kIn), 1500);
    RateLimiterObject* c = add();  // share 1000 < 1500
    EXPECT_EQ(c->allowance(kIn), 0);
    // A debt that the share can't cover is not paid in part: c gets 0 and the full 1500 stays
    // until the next tick.
    EXPECT_EQ(limiter.getDebt(kIn), 1500);
    limiter.OnTimer();  // a tick forgives the debt and refills
    EXPECT_EQ(limiter.getDebt(kIn), 0);
    EXPECT_EQ(c->allowance(kIn), 1000);
}

TEST_F(RateLimiterTest, TheRateHistoryKeepsTheLastTwentyPeriods) {
    RateLimiterObject* a = add();
    for (int i = 1; i <= 25; ++i) {
        a->UpdateUsage(kIn, i);
        limiter.OnTimer();
    }
    std::list<int64_t> history = limiter.getRateHistory(kIn);
    ASSERT_EQ(history.size(), 20u);
    EXPECT_EQ(history.front(), 6 * 4);
    EXPECT_EQ(history.back(), 25 * 4);
    // The periods 6 to 25 hold (6 + 25) x 20 / 2 = 310 bytes. Times four for a rate per second and
    // divided by 20 entries, that gives 62.
    EXPECT_EQ(limiter.getAverageRate(kIn), (6 + 25) * 20 / 2 * 4 / 20);
    // The send direction had no usage, yet each tick adds an entry for it too.
    EXPECT_EQ(limiter.getRateHistory(kOut).size(), 20u);
}

TEST_F(RateLimiterTest, ATickWithoutObjectsEndsTheActivePeriod) {
    RateLimiterObject* a = add();
    EXPECT_TRUE(limiter.isActive());
    limiter.OnTimer();
    EXPECT_TRUE(limiter.isActive());
    // The object is left waiting on purpose, so that a limiter still holding it after the removal
    // would show up as a wake.
    a->Wait(kOut);
    limiter.RemoveObject(a);
    limiter.OnTimer();
    EXPECT_FALSE(limiter.isActive());
    EXPECT_EQ(objects[0]->wakes[kOut], 0);  // removed objects are never woken
}
