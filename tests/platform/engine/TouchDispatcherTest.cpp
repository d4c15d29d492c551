/*
 * Feeds hand-made touches to a TouchDispatcher and checks, through delegates that append to one
 * log, who is called and in what order. What touchBegan returns is the delegate's claim on the
 * touch; together with the swallow flag given at registration it decides who is asked next and who
 * gets the later phases. The first two tests compare the whole log, so an extra call fails them as
 * surely as a missing one. The last test removes delegates from inside a callback instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/TouchDispatcher.h"

using namespace engine;

namespace {

// Probes share the log by pointer so that their calls form one sequence; the log has to outlive
// them, so tests declare it first.
struct Probe : public Ref, public TouchDelegate {
    Probe(std::string n, bool c, std::vector<std::string>* log) : name(std::move(n)), claims(c), log(log) {}
    bool touchBegan(Touch*, Event*) override {
        log->push_back(name + ".began");
        return claims;
    }
    void touchMoved(Touch*, Event*) override { log->push_back(name + ".moved"); }
    void touchEnded(Touch*, Event*) override { log->push_back(name + ".ended"); }
    void touchesBegan(TouchSet* set, Event*) override { log->push_back(name + ".all" + std::to_string(set->size())); }
    std::string name;
    bool claims;
    std::vector<std::string>* log;
};

TEST(TouchDispatcherTest, TargetedByPrioritySwallowingThenStandard) {
    std::vector<std::string> log;
    TouchDispatcher d;
    Probe low("low", true, &log), high("high", true, &log), std("std", false, &log), pass("pass", false, &log);
    // Smaller numbers are asked first: -5, 0, 10, whatever the order of registration.
    d.addTargetedDelegate(&low, 10, true);
    d.addTargetedDelegate(&pass, -5, false);
    d.addStandardDelegate(&std, -100);  // standard delegates always come after targeted ones
    d.addTargetedDelegate(&high, 0, true);

    Touch* t = new Touch;
    t->setTouchInfo(1, 5, 5);
    TouchSet set;
    set.add(t);
    // The set holds its own reference, so the touch outlives this release and serves all three
    // phases.
    t->release();
    d.touchesBegan(&set, nullptr);
    d.touchesMoved(&set, nullptr);
    d.touchesEnded(&set, nullptr);
    // pass sees began but does not claim; high claims and swallows; low and std see nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"pass.began", "high.began", "high.moved", "high.ended"}));
}

TEST(TouchDispatcherTest, UnclaimedTouchesReachStandardDelegates) {
    std::vector<std::string> log;
    TouchDispatcher d;
    Probe pass("pass", false, &log), std("std", false, &log);
    d.addTargetedDelegate(&pass, 0, true);
    d.addStandardDelegate(&std, 0);
    TouchSet set;
    for (int id = 0; id < 2; ++id) {
        Touch* t = new Touch;
        t->setTouchInfo(id, 0, 0);
        set.add(t);
        t->release();
    }
    d.touchesBegan(&set, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"pass.began", "pass.began", "std.all2"}));
}

// Removes another delegate and then itself while the dispatcher is still busy with the touch.
struct Remover : public Ref, public TouchDelegate {
    TouchDispatcher* d = nullptr;
    TouchDelegate* victim = nullptr;
    bool touchBegan(Touch*, Event*) override {
        d->removeDelegate(victim);
        d->removeDelegate(this);
        return false;
    }
};

TEST(TouchDispatcherTest, RemovingDelegatesDuringDispatchIsDeferred) {
    std::vector<std::string> log;
    TouchDispatcher d;
    auto* remover = new Remover;
    auto* victim = new Probe("victim", false, &log);
    remover->d = &d;
    remover->victim = victim;
    d.addTargetedDelegate(remover, 0, false);
    d.addTargetedDelegate(victim, 1, false);
    // From here on the dispatcher's references keep both delegates alive.
    remover->release();
    victim->release();
    Touch* t = new Touch;
    t->setTouchInfo(1, 0, 0);
    TouchSet set;
    set.add(t);
    t->release();
    d.touchesBegan(&set, nullptr);  // both removed (and freed) once the dispatch is over
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(d.hasDelegate(remover));
}

}  // namespace
