// The root's frame clock: the first frame's start-up, one frame per call or catching up
// in fixed steps, the collector's schedule, flash variables and the frame rate.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "swf/core/Character.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/SpriteInstance.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/swf/RuntimeFixture.h"
#include "tests/support/swf/ScopedBudget.h"

using namespace swf;
using testsupport::As2Assembler;
using testsupport::SwfWriter;

namespace {

class RootAdvance : public swftest::RuntimeFixture {};

// A root movie that records the steps the root's stage advance gives it.
class SteppedClip : public Character {
public:
    explicit SteppedClip(Player* player) : Character(player, nullptr, -1) {}
    void advance(float deltaSeconds) override { steps.push_back(deltaSeconds); }
    std::vector<float> steps;
};

// this.onLoad = function () { trace("onLoad"); }
std::vector<uint8_t> definesOnLoad() {
    As2Assembler handler;
    handler.traceText("onLoad");
    As2Assembler block;
    block.push({"onLoad"});
    block.defineFunction("", {}, handler);
    block.op(ACTION_SET_VARIABLE);
    block.traceText("frame 1");
    block.end();
    return block.bytes();
}

// Two frames at 30 fps: init actions and the onLoad handler in the first, a trace in the
// second.
std::vector<uint8_t> startUpMovie() {
    SwfWriter movie;
    movie.setVersion(8);
    movie.setFrameRate(30);
    movie.setFrameCount(2);
    movie.addTag(testsupport::kTagDoInitAction, swftest::initActionBody(1, swftest::traceBlock("init")));
    movie.addTag(testsupport::kTagDoAction, definesOnLoad());
    movie.addShowFrame();
    movie.addTag(testsupport::kTagDoAction, swftest::traceBlock("frame 2"));
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

}  // namespace

TEST_F(RootAdvance, TheFirstCallRunsTheFirstFrameWithItsStartUpOnce) {
    Root* root = loadRoot(startUpMovie());
    ASSERT_NE(nullptr, root);
    EXPECT_FALSE(root->isFirstFrameDone());
    EXPECT_TRUE(takeTraces().empty());  // loading queues frame 0, runs nothing

    root->advance(0.0f, false);
    EXPECT_TRUE(root->isFirstFrameDone());
    EXPECT_EQ((std::vector<std::string>{"init", "frame 1", "onLoad"}), takeTraces());
    SpriteInstance* movie = static_cast<SpriteInstance*>(rootMovie());
    EXPECT_TRUE(movie->isConstructed());
    EXPECT_EQ(0, movie->getCurrentFrame());
    const float period = 1.0f / 30.0f;
    EXPECT_FLOAT_EQ(period, root->getFramePeriod());
    // Just below one period: the next call with almost any step runs the second frame.
    EXPECT_EQ(static_cast<float>(std::fmod(double(1.0f - period), double(period))), root->getFrameTime());
    EXPECT_LT(root->getFrameTime(), period);

    root->advance(0.0001f, false);
    EXPECT_EQ(std::vector<std::string>{"frame 2"}, takeTraces());
    EXPECT_EQ(1, movie->getCurrentFrame());
    // The display pass of a root whose first frame ran does not advance it.
    root->display();
    EXPECT_TRUE(takeTraces().empty());
}

TEST_F(RootAdvance, TheFirstDisplayRunsTheFirstFrame) {
    Root* root = loadRoot(startUpMovie());
    ASSERT_NE(nullptr, root);
    root->display();
    EXPECT_TRUE(root->isFirstFrameDone());
    EXPECT_EQ((std::vector<std::string>{"init", "frame 1", "onLoad"}), takeTraces());
}

TEST_F(RootAdvance, ACallRunsOneFrameOrCatchesUpInFixedSteps) {
    struct Row {
        float fps;
        bool fixedStep;
        std::vector<float> steps;
    };
    // Rates whose periods are exact in binary, so the counts are too.
    const Row rows[] = {
        {4, false, {0.5f}},
        {4, true, {0.25f, 0.25f}},
        {32, false, {0.5f}},
        {32, true, std::vector<float>(16, 1.0f / 32)},
    };
    for (const Row& row : rows) {
        smart_ptr<Root> root = new Root(player());
        smart_ptr<SteppedClip> clip = new SteppedClip(player());
        root->setRootMovie(clip.get_ptr());
        root->setFrameRate(row.fps);
        root->advance(0.0f, false);  // the first frame; the accumulator is left at 0
        ASSERT_EQ(std::vector<float>{0.0f}, clip->steps);
        ASSERT_EQ(0.0f, root->getFrameTime());
        clip->steps.clear();
        root->advance(0.5f, row.fixedStep);
        EXPECT_EQ(row.steps, clip->steps) << row.fps << (row.fixedStep ? " fixed" : "");
        EXPECT_EQ(0.0f, root->getFrameTime());
    }

    // Time below one period runs nothing and is kept for the next call.
    smart_ptr<Root> root = new Root(player());
    smart_ptr<SteppedClip> clip = new SteppedClip(player());
    root->setRootMovie(clip.get_ptr());
    root->setFrameRate(4);
    root->advance(0.0f, false);
    root->advance(0.125f, false);
    EXPECT_EQ(1u, clip->steps.size());
    root->advance(0.125f, false);
    EXPECT_EQ((std::vector<float>{0.0f, 0.125f}), clip->steps);
}

TEST_F(RootAdvance, TheFirstFrameStartsACollectionAndTheNextComesTwoSecondsLater) {
    // One frame per second: the accumulator stays exact.
    smart_ptr<Root> root = new Root(player());
    smart_ptr<SteppedClip> clip = new SteppedClip(player());
    root->setRootMovie(clip.get_ptr());
    root->setFrameRate(1);
    const int epoch = player()->getEpoch();
    root->advance(0.0f, false);
    EXPECT_EQ(epoch + 1, player()->getEpoch());
    root->advance(1.0f, false);
    root->advance(0.5f, false);  // no frame
    EXPECT_EQ(epoch + 1, player()->getEpoch());
    root->advance(0.5f, false);  // 2 s after the first
    EXPECT_EQ(3u, clip->steps.size());
    EXPECT_EQ(epoch + 2, player()->getEpoch());

    // Only a call that runs a frame marks, however long the countdown has been over.
    root->setCollectorInterval(500);
    root->advance(1.0f, false);
    EXPECT_EQ(epoch + 2, player()->getEpoch());
    root->advance(1.0f, false);
    EXPECT_EQ(epoch + 3, player()->getEpoch());
    root->advance(0.75f, false);
    EXPECT_EQ(epoch + 3, player()->getEpoch());
    root->advance(0.25f, false);
    EXPECT_EQ(epoch + 4, player()->getEpoch());

    // An interval of 0 turns marking off.
    root->setCollectorInterval(0);
    for (int i = 0; i < 10; ++i) root->advance(1.0f, false);
    EXPECT_EQ(epoch + 4, player()->getEpoch());
}

TEST_F(RootAdvance, FlashVariablesBecomeMembersOfTheRootMovieBeforeItsFirstFrame) {
    struct Row {
        const char* vars;
        std::vector<std::pair<const char*, const char*>> members;
        std::vector<const char*> absent;
    };
    const Row rows[] = {
        {"a=1,b=2", {{"a", "1"}, {"b", "2"}}, {}},
        {"a=1,broken,b=2", {{"a", "1"}}, {"b"}},
        {"greeting=hi=there,", {{"greeting", "hi=there"}}, {}},
    };
    for (const Row& row : rows) {
        player()->setFlashVars(String(row.vars));
        Root* root = loadRoot(startUpMovie());
        ASSERT_NE(nullptr, root);
        Character* movie = rootMovie();
        EXPECT_FALSE(movie->findOwnMember(StringI("a")));
        root->advance(0.0f, false);
        for (const auto& member : row.members) {
            ASValue value;
            ASSERT_TRUE(movie->getMemberByName(StringI(member.first), &value)) << row.vars << " " << member.first;
            EXPECT_TRUE(value.isString());
            EXPECT_STREQ(member.second, value.toString().c_str());
        }
        for (const char* name : row.absent) EXPECT_FALSE(movie->findOwnMember(StringI(name))) << row.vars;
        takeTraces();
    }

    // A standard member name goes through the standard member.
    player()->setFlashVars(String("_x=5"));
    Root* root = loadRoot(startUpMovie());
    root->advance(0.0f, false);
    EXPECT_FLOAT_EQ(5.0f, rootMovie()->getMatrix().m02);
    EXPECT_FALSE(rootMovie()->findOwnMember(StringI("_x")));
}

TEST_F(RootAdvance, FrameRatesOutsideOneToOneHundredTwentyAreIgnored) {
    Root* root = loadRoot(startUpMovie());
    ASSERT_NE(nullptr, root);
    root->advance(0.01f, false);
    const float accumulated = root->getFrameTime();
    for (float refused : {0.5f, 121.0f, 0.0f, -30.0f, NAN}) {
        root->setFrameRate(refused);
        EXPECT_FLOAT_EQ(1.0f / 30.0f, root->getFramePeriod()) << refused;
        EXPECT_FLOAT_EQ(30.0f, root->getFrameRate()) << refused;
    }
    root->setFrameRate(60);
    EXPECT_FLOAT_EQ(1.0f / 60.0f, root->getFramePeriod());
    EXPECT_FLOAT_EQ(60.0f, root->getMovieDefinition()->getFrameRate());
    EXPECT_EQ(accumulated, root->getFrameTime());
}

TEST_F(RootAdvance, AHeaderFrameRateOfZeroPlaysAtThirtyFramesPerSecond) {
    SwfWriter movie;
    movie.setFrameRate(0);
    movie.setFrameCount(2);
    movie.addTag(testsupport::kTagDoAction, swftest::traceBlock("one"));
    movie.addShowFrame();
    movie.addTag(testsupport::kTagDoAction, swftest::traceBlock("two"));
    movie.addShowFrame();
    movie.addEnd();
    Root* root = loadRoot(movie.fws());
    ASSERT_NE(nullptr, root);
    EXPECT_FLOAT_EQ(30.0f, root->getFrameRate());
    root->advance(0.0f, false);
    root->advance(1.0f / 30.0f, false);
    EXPECT_EQ((std::vector<std::string>{"one", "two"}), takeTraces());
}

namespace {

// A millisecond clock that moves on 20 ms at every reading, so that a sweep slice with the
// root's 10 ms budget is past its deadline after its first batch. Set near 65,536 s, its
// tick falls back to 0 on the way.
int64_t g_clockMs = 0;

void steppingClock(int64_t* seconds, int32_t* microseconds) {
    *seconds = g_clockMs / 1000;
    *microseconds = static_cast<int32_t>(g_clockMs % 1000) * 1000;
    g_clockMs += 20;
}

}  // namespace

TEST_F(RootAdvance, EachCallSweepsOneSliceOfTheCollectionItStarted) {
    smart_ptr<Root> root = new Root(player());
    smart_ptr<SteppedClip> clip = new SteppedClip(player());
    root->setRootMovie(clip.get_ptr());
    root->setFrameRate(1);
    root->advance(0.0f, false);  // the first frame and the first collection
    player()->clearGarbageWait();
    ASSERT_EQ(Player::SWEEP_IDLE, player()->getSweepState());

    // Unreachable but pinned by native code: it and what it holds stay.
    weak_ptr<ASObject> pinned(new ASObject(player()));
    weak_ptr<ASObject> member(new ASObject(player()));
    swftest::set(pinned, "member", ASValue(member.get_ptr()));
    pinned->pin();
    const int kept = player()->getHeapSize();
    for (int i = 0; i < 5000; ++i) new ASObject(player());
    ASSERT_EQ(kept + 5000, player()->getHeapSize());

    timer::setTimeSource(&steppingClock);
    g_clockMs = 1000000;
    const int epoch = player()->getEpoch();
    root->advance(2.0f, false);  // a frame, 2 s after the first: a new collection
    EXPECT_EQ(epoch + 1, player()->getEpoch());
    EXPECT_EQ(kept + 5000 - 1024, player()->getHeapSize());
    for (int slice = 2; slice <= 3; ++slice) {
        root->advance(0.25f, false);  // no frame: a slice only
        EXPECT_EQ(kept + 5000 - slice * 1024, player()->getHeapSize()) << slice;
        EXPECT_EQ(Player::SWEEP_RUNNING, player()->getSweepState());
    }
    EXPECT_EQ(epoch + 1, player()->getEpoch());

    // The deadline is read at 65,535.995 s; the batches after it read the clock after its
    // fall-back to 0, so the slice never finds its deadline passed and sweeps the other
    // 1,928 in one call.
    g_clockMs = 65535995;
    root->advance(0.25f, false);
    EXPECT_LT(timer::getMilliseconds(), 1000);
    EXPECT_EQ(Player::SWEEP_IDLE, player()->getSweepState());
    EXPECT_EQ(kept, player()->getHeapSize());
    ASSERT_NE(nullptr, pinned.get_ptr());
    ASSERT_NE(nullptr, member.get_ptr());
    EXPECT_EQ(member.get_ptr(), pinned->findOwnMember(StringI("member"))->toObject());
    pinned->unpin();
}

namespace {

// Three looping frames at 24 fps: the first builds a chain of objects (o = {n: o}) in a
// loop that only the instruction budget ends, the second drops it, the third idles.
std::vector<uint8_t> chainDropMovie() {
    As2Assembler build;
    build.label("loop");
    build.push({"o", "n", "o"}).op(ACTION_GET_VARIABLE).push({1}).op(ACTION_INIT_OBJECT).op(ACTION_SET_VARIABLE);
    build.jump("loop");
    build.end();
    As2Assembler drop;
    drop.push({"o", nullptr}).op(ACTION_SET_VARIABLE).end();
    SwfWriter movie;
    movie.setVersion(8);
    movie.setFrameRate(24);
    movie.setFrameCount(3);
    movie.addTag(testsupport::kTagDoAction, build.bytes());
    movie.addShowFrame();
    movie.addTag(testsupport::kTagDoAction, drop.bytes());
    movie.addShowFrame();
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

}  // namespace

// Every third frame makes more objects than a slice sweeps: once the heap outgrows twice
// what the last sweep left (and the floor), the frame runs a whole collection, so the
// heap levels off instead of growing frame after frame.
TEST_F(RootAdvance, AMovieAllocatingFasterThanTheSlicesSweepLevelsOff) {
    constexpr int kChain = 5000;
    // Six actions an object: the budget cuts each chain at about kChain objects, in the
    // middle of an iteration (the cut run's values on the stack reach the chain).
    swftest::ScopedBudget budget(6 * kChain + 3);
    Root* root = loadRoot(chainDropMovie());
    ASSERT_NE(nullptr, root);
    root->setCollectorFloor(kChain / 4);
    // Each slice examines one batch of 1,024 entries.
    timer::setTimeSource(&steppingClock);
    g_clockMs = 1000000;

    const int base = player()->getHeapSize();
    std::vector<int> heap;
    root->advance(0.0001f, false);
    heap.push_back(player()->getHeapSize());
    for (int frame = 1; frame < 96; ++frame) {
        root->advance(root->getFramePeriod(), false);
        heap.push_back(player()->getHeapSize());
    }
    const int firstHalf = *std::max_element(heap.begin(), heap.begin() + 48);
    const int secondHalf = *std::max_element(heap.begin() + 48, heap.end());
    EXPECT_GE(firstHalf, base + kChain);
    EXPECT_LE(secondHalf, firstHalf);
    // At most the chain being built, the one dropped and one more wait for a collection.
    EXPECT_LT(secondHalf, base + 4 * kChain);
    EXPECT_LT(heap.back(), base + 4 * kChain);
}

// A heap above the floor that the last sweep left as it is (every object live) opens no
// collection of its own at every frame: only growth past twice what that sweep left does.
TEST_F(RootAdvance, AHeapAboveTheFloorCollectsOnlyOnceItDoublesWhatTheLastSweepLeft) {
    Root* root = loadRoot(startUpMovie());
    ASSERT_NE(nullptr, root);
    root->setCollectorFloor(100);
    root->setCollectorInterval(1000000);  // the periodic marking only at the first frame
    root->advance(0.0f, false);
    player()->finishCollection();
    const int left = player()->getHeapAfterCollection();
    ASSERT_GT(left, 100);
    const int epoch = player()->getEpoch();
    for (int frame = 0; frame < 5; ++frame) root->advance(root->getFramePeriod(), false);
    EXPECT_EQ(epoch, player()->getEpoch());

    std::vector<smart_ptr<ASObject>> held;
    while (player()->getHeapSize() <= 2 * left) held.push_back(new ASObject(player()));
    root->advance(root->getFramePeriod(), false);
    EXPECT_EQ(epoch + 1, player()->getEpoch());
    EXPECT_EQ(Player::SWEEP_IDLE, player()->getSweepState());
    EXPECT_EQ(player()->getHeapSize(), player()->getHeapAfterCollection());
}
