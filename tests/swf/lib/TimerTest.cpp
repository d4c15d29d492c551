// Timers through the root's advance at 30 frames a second: the Timer class's members,
// ticks rounded up to whole advances, completion, reset and collection of ActionScript 3
// timers, and the interval timers of ActionScript 2's setInterval and clearInterval.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "swf/core/TypeIds.h"
#include "swf/lib/ASEvent.h"
#include "swf/lib/ASGlobal.h"
#include "swf/lib/ASTimer.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/vm/ASCppFunction.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/swf/RuntimeFixture.h"

using namespace swf;
using namespace testsupport;
using swftest::get;

namespace {

constexpr float kFrame = 1.0f / 30.0f;

// What the timer listeners heard: "timer 1", "timerComplete 3", ...
std::vector<std::string>& heard() {
    static std::vector<std::string> s_heard;
    return s_heard;
}

void hear(const FunctionCall& call) {
    ASObject* object = call.arg(0).toObject();
    if (!object || !object->is(AS_EVENT)) return;
    ASEvent* event = static_cast<ASEvent*>(object);
    ASObject* timer = event->getTarget();
    const std::string count = timer ? swftest::text(get(timer, "currentCount")) : "?";
    heard().push_back(std::string(event->getType().c_str()) + " " + count);
}

// A movie of one frame at 30 frames a second with a clip "clip" at depth 1; an
// ActionScript 3 movie when asked (a file-attributes tag, no bytecode).
std::vector<uint8_t> movieBytes(bool as3) {
    SwfWriter movie;
    movie.setFrameRate(30);
    if (as3) movie.addTag(kTagFileAttributes, fileAttributesBody(0x08));
    movie.addTag(kTagDefineSprite, defineSpriteBody(1, 1, spriteTags({{kTagShowFrame, {}}, {kTagEnd, {}}})));
    movie.addTag(kTagPlaceObject2, placeNamedBody(1, 1, "clip"));
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

class Timers : public swftest::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        heard().clear();
        swftest::CallLog::reset();
        m_hear = new ASCppFunction(player(), &hear);
    }
    void TearDown() override {
        m_hear = nullptr;
        heard().clear();
        RuntimeFixture::TearDown();
    }

    Root* load(bool as3) {
        Root* root = loadRoot(movieBytes(as3));
        if (root) root->setCollectorInterval(0);
        return root;
    }
    void advance(int frames) {
        for (int i = 0; i < frames; ++i) m_root->advance(kFrame, false);
    }
    // An event-form timer of the player, listened to for both of its events.
    smart_ptr<ASTimer> listenedTimer(double delay, int repeatCount) {
        smart_ptr<ASTimer> timer = new ASTimer(player(), delay, repeatCount);
        timer->addEventListener(String("timer"), m_hear.get_ptr(), false, 0, false);
        timer->addEventListener(String("timerComplete"), m_hear.get_ptr(), false, 0, false);
        return timer;
    }
    // Calls a native of the timer (start, stop, reset, init) with the arguments.
    ASValue call(NativeFunction native, ASObject* self, std::vector<ASValue> args = {}) {
        ASEnvironment env(player(), 8);
        for (int i = static_cast<int>(args.size()) - 1; i >= 0; --i) env.push(args[i]);
        const ASValue thisValue(self);
        ASValue result;
        native(FunctionCall(&result, self, &thisValue, &env, static_cast<int>(args.size()), env.getTopIndex()));
        return result;
    }
    SpriteInstance* clip() {
        Character* found = static_cast<SpriteInstance*>(rootMovie())->getDisplayList().getCharacterAtDepth(1);
        return found && found->is(AS_SPRITE) ? static_cast<SpriteInstance*>(found) : nullptr;
    }

    smart_ptr<ASFunction> m_hear;
};

}  // namespace

TEST_F(Timers, DelayAndRepeatCountMembers) {
    ASSERT_NE(nullptr, load(true));
    smart_ptr<ASTimer> timer = new ASTimer(player(), 0, 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Row {
        std::vector<ASValue> args;
        double delay;
        double repeatCount;
    };
    const Row rows[] = {
        {{ASValue(251)}, 250, 0},  // 0.251f * 1000 is just below 251
        {{ASValue(250), ASValue(3.9)}, 250, 3},
        {{ASValue(-5), ASValue(-2)}, 0, -2},
        {{ASValue(nan)}, 0, 0},
        {{ASValue(infinity)}, 0, 0},
        {{}, 0, 0},  // no delay at all
        {{ASValue("75"), ASValue("2")}, 75, 2},
    };
    for (const Row& row : rows) {
        call(&ASTimer::init, timer.get_ptr(), row.args);
        EXPECT_EQ(row.delay, get(timer, "delay").toNumber()) << swftest::text(row.args.empty() ? ASValue() : row.args[0]);
        EXPECT_EQ(row.repeatCount, get(timer, "REPEATCOUNT").toNumber());
    }
    // Values of the caller's below a call without arguments are none of the timer's.
    {
        ASEnvironment env(player(), 8);
        env.push(ASValue(7));
        env.push(ASValue(500));
        const ASValue thisValue(timer.get_ptr());
        ASValue result;
        ASTimer::init(FunctionCall(&result, timer.get_ptr(), &thisValue, &env, 0, env.getTopIndex()));
        EXPECT_EQ(0, get(timer, "delay").toNumber());
        EXPECT_EQ(0, get(timer, "repeatCount").toNumber());
    }
    swftest::set(timer, "delay", ASValue(251));
    EXPECT_EQ(250, get(timer, "delay").toNumber());
    swftest::set(timer, "repeatCount", ASValue(7.5));
    EXPECT_EQ(7, get(timer, "repeatCount").toNumber());
    // currentCount and running are the timer's own: writes do not reach them.
    swftest::set(timer, "currentCount", ASValue(9));
    swftest::set(timer, "running", ASValue(true));
    EXPECT_EQ(0, get(timer, "currentCount").toNumber());
    EXPECT_FALSE(get(timer, "running").toBool());
    EXPECT_TRUE(timer->is(AS_EVENT_DISPATCHER));
}

TEST_F(Timers, TicksComeAtWholeAdvancesAndAnIdleTimerFiresAtOnce) {
    ASSERT_NE(nullptr, load(true));
    // 50 ms at 33.3 ms an advance: every second advance, the rest of the time dropped.
    smart_ptr<ASTimer> fast = listenedTimer(50, 0);
    call(&ASTimer::start, fast.get_ptr());
    std::vector<int> ticks;
    for (int frame = 1; frame <= 8; ++frame) {
        advance(1);
        if (!heard().empty()) ticks.push_back(frame);
        heard().clear();
    }
    EXPECT_EQ((std::vector<int>{2, 4, 6, 8}), ticks);
    EXPECT_EQ(4, get(fast, "currentCount").toNumber());

    // Stopped, the time still adds up: started after two seconds it fires at the next
    // advance.
    call(&ASTimer::stop, fast.get_ptr());
    smart_ptr<ASTimer> idle = listenedTimer(1000, 0);
    advance(60);
    EXPECT_TRUE(heard().empty());
    call(&ASTimer::start, idle.get_ptr());
    advance(1);
    EXPECT_EQ((std::vector<std::string>{"timer 1"}), heard());
}

TEST_F(Timers, ARepeatCountCompletesOnceAndResetStartsAgain) {
    ASSERT_NE(nullptr, load(true));
    smart_ptr<ASTimer> timer = listenedTimer(0, 3);
    call(&ASTimer::start, timer.get_ptr());
    advance(6);
    EXPECT_EQ((std::vector<std::string>{"timer 1", "timer 2", "timer 3", "timerComplete 3"}), heard());
    EXPECT_EQ(3, get(timer, "currentCount").toNumber());
    // Completed, it still reads as running; start() alone does not bring it back.
    EXPECT_TRUE(get(timer, "running").toBool());
    heard().clear();
    call(&ASTimer::start, timer.get_ptr());
    advance(3);
    EXPECT_TRUE(heard().empty());

    call(&ASTimer::reset, timer.get_ptr());
    EXPECT_EQ(0, get(timer, "currentCount").toNumber());
    EXPECT_FALSE(get(timer, "running").toBool());
    advance(2);
    EXPECT_TRUE(heard().empty());
    call(&ASTimer::start, timer.get_ptr());
    advance(1);
    EXPECT_EQ((std::vector<std::string>{"timer 1"}), heard());
}

TEST_F(Timers, AnUnheldTimerWithoutListenersIsCollectedAndAListenedOneKeepsFiring) {
    ASSERT_NE(nullptr, load(true));
    weak_ptr<ASTimer> unheard = new ASTimer(player(), 0, 0);
    call(&ASTimer::start, unheard.get_ptr());
    weak_ptr<ASTimer> listened;
    {
        smart_ptr<ASTimer> timer = listenedTimer(0, 0);
        call(&ASTimer::start, timer.get_ptr());
        listened = timer.get_ptr();
    }
    advance(1);
    EXPECT_EQ(1u, heard().size());
    m_root->beginCollection();
    player()->clearGarbageWait();
    player()->clearGarbageWait();
    EXPECT_EQ(nullptr, unheard.get_ptr());
    ASSERT_NE(nullptr, listened.get_ptr());
    advance(2);
    EXPECT_EQ((std::vector<std::string>{"timer 1", "timer 2", "timer 3"}), heard());
}

TEST_F(Timers, AnIntervalCallsItsMethodWithTheExtraArgumentsUntilItsClipLeaves) {
    ASSERT_NE(nullptr, load(false));
    advance(1);
    SpriteInstance* target = clip();
    ASSERT_NE(nullptr, target);
    swftest::set(target, "tick", swftest::native(&swftest::recordingNative, player()));
    ASObject* global = player()->getGlobal();
    const ASValue setInterval = get(global, "setInterval");
    const ASValue clearInterval = get(global, "clearInterval");
    ASSERT_TRUE(setInterval.isFunction());
    ASSERT_TRUE(clearInterval.isFunction());

    // setInterval(clip, "tick", 100, "first", 2)
    const ASValue timer = call(&ASGlobal::setInterval, nullptr,
                               {ASValue(target), ASValue("tick"), ASValue(100), ASValue("first"), ASValue(2)});
    ASSERT_TRUE(timer.toObject() && timer.toObject()->is(AS_TIMER));
    advance(2);
    EXPECT_EQ(0, swftest::CallLog::instance().calls);
    advance(1);  // 100 ms
    EXPECT_EQ(1, swftest::CallLog::instance().calls);
    EXPECT_EQ(target, swftest::CallLog::instance().thisObject);
    EXPECT_EQ((std::vector<std::string>{"first", "2"}), swftest::CallLog::instance().args);
    advance(3);
    EXPECT_EQ(2, swftest::CallLog::instance().calls);

    // The clip leaves the display list: the next tick clears the interval instead.
    const int listeners = m_root->getListener().size();
    smart_ptr<SpriteInstance> hold(target);
    static_cast<SpriteInstance*>(rootMovie())->removeDisplayObject(target);
    advance(6);
    EXPECT_EQ(2, swftest::CallLog::instance().calls);
    EXPECT_EQ(listeners - 1, m_root->getListener().size());
}

TEST_F(Timers, TheFunctionFormRunsUntilClearIntervalAndBadCallsMakeNothing) {
    ASSERT_NE(nullptr, load(false));
    advance(1);
    const ASValue function = swftest::native(&swftest::recordingNative, player());
    const ASValue timer = call(&ASGlobal::setInterval, nullptr, {function, ASValue(0), ASValue("x")});
    ASSERT_TRUE(timer.toObject() && timer.toObject()->is(AS_TIMER));
    advance(2);
    EXPECT_EQ(2, swftest::CallLog::instance().calls);
    EXPECT_EQ((std::vector<std::string>{"x"}), swftest::CallLog::instance().args);
    // clearInterval of anything but one timer does nothing.
    call(&ASGlobal::clearInterval, nullptr, {ASValue(5)});
    call(&ASGlobal::clearInterval, nullptr, {});
    call(&ASGlobal::clearInterval, nullptr, {timer, ASValue(1)});
    advance(1);
    EXPECT_EQ(3, swftest::CallLog::instance().calls);
    call(&ASGlobal::clearInterval, nullptr, {timer});
    advance(3);
    EXPECT_EQ(3, swftest::CallLog::instance().calls);

    SpriteInstance* target = clip();
    ASSERT_NE(nullptr, target);
    swftest::set(target, "5", function);
    const int listeners = m_root->getListener().size();
    struct Row {
        const char* what;
        std::vector<ASValue> args;
    };
    const Row refused[] = {
        {"no interval", {function}},
        {"a method the object lacks", {ASValue(target), ASValue("missing"), ASValue(50)}},
        {"a member that is no function", {ASValue(target), ASValue("_x"), ASValue(50)}},
        {"an object without interval", {ASValue(target), ASValue("gotoAndStop")}},
        {"neither function nor object", {ASValue(3), ASValue("f"), ASValue(50)}},
        // The object has a method "5", but a name must be a string.
        {"a name that is not a string", {ASValue(target), ASValue(5), ASValue(50)}},
        {"nothing", {}},
    };
    for (const Row& row : refused) EXPECT_TRUE(call(&ASGlobal::setInterval, nullptr, row.args).isNull()) << row.what;
    EXPECT_EQ(listeners, m_root->getListener().size());
}

namespace {

// The interval the clearing callback clears, and how often each callback ran.
ASObject* g_cleared = nullptr;
int g_clearingCalls = 0;
int g_clearedCalls = 0;

void clearingCallback(const FunctionCall& call) {
    ++g_clearingCalls;
    ASEnvironment env(call.env->getPlayer(), 1);
    env.push(ASValue(g_cleared));
    ASValue result;
    ASGlobal::clearInterval(FunctionCall(&result, nullptr, nullptr, &env, 1, env.getTopIndex()));
}

void clearedCallback(const FunctionCall&) { ++g_clearedCalls; }

}  // namespace

// Both intervals are due in the same advance; the first one's callback clears the
// second, which the pass (walking a copy of the list) still had ahead of it.
TEST_F(Timers, AnIntervalClearedEarlierInThePassNeverFires) {
    ASSERT_NE(nullptr, load(false));
    advance(1);
    g_clearingCalls = 0;
    g_clearedCalls = 0;
    const ASValue first = call(&ASGlobal::setInterval, nullptr, {swftest::native(&clearingCallback, player()), ASValue(0)});
    const ASValue second = call(&ASGlobal::setInterval, nullptr, {swftest::native(&clearedCallback, player()), ASValue(0)});
    ASSERT_TRUE(first.toObject() && second.toObject());
    g_cleared = second.toObject();
    advance(3);
    g_cleared = nullptr;
    EXPECT_EQ(3, g_clearingCalls);
    EXPECT_EQ(0, g_clearedCalls);
}

namespace {

// An object that keeps the names it was asked for.
class AskedObject : public ASObject {
public:
    explicit AskedObject(Player* player) : ASObject(player) {}
    bool getMemberByName(const StringI& name, ASValue* result) override {
        asked.push_back(name.c_str());
        return ASObject::getMemberByName(name, result);
    }
    std::vector<std::string> asked;
};

}  // namespace

// The method name of setInterval(object, name, ms) is the call's argument 1 only: with one
// argument there is none, whatever value of the caller's lies below the call.
TEST_F(Timers, SetIntervalLooksUpNoMethodNameBelowItsArguments) {
    ASSERT_NE(nullptr, load(false));
    smart_ptr<AskedObject> target = new AskedObject(player());
    ASEnvironment env(player(), 8);
    env.push(ASValue(100));
    env.push(ASValue("stale"));
    env.push(ASValue(target.get_ptr()));
    ASValue result;
    ASGlobal::setInterval(FunctionCall(&result, nullptr, nullptr, &env, 1, env.getTopIndex()));
    EXPECT_TRUE(result.isNull());
    EXPECT_TRUE(target->asked.empty());
}
