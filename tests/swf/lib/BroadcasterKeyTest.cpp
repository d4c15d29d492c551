// ActionScript 2 broadcasters and the Key object in a test-written movie: what
// AsBroadcaster.initialize gives an object, listener lists that hold each object once and
// let collected ones go, broadcasts asked for during a broadcast (delivered after it, the
// stack as it was), a listener that drops the list while it is called, and Key's
// constants, queries and log lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASBroadcaster.h"
#include "swf/lib/ASKey.h"
#include "swf/lib/ASListener.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/vm/ASCppFunction.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/swf/RuntimeFixture.h"
#include "tests/support/swf/ScopedBudget.h"
#include "tests/support/swf/ScriptLines.h"

using namespace swf;
using namespace testsupport;
using namespace swftest::script;

namespace {


class Broadcasters : public swftest::RuntimeFixture {
protected:
    // Loads the lines as frame 1's script, runs it and compares the traces.
    void runLines(const std::vector<ScriptLine>& lines) {
        std::vector<std::string> expected;
        ASSERT_NE(nullptr, loadRoot(oneFrameMovie(scriptOf(lines, &expected))));
        m_root->setCollectorInterval(0);
        m_root->advance(1.0f / 24.0f, false);
        EXPECT_EQ(expected, takeTraces());
    }
    ASObject* rootObject(const char* name) { return swftest::get(rootMovie(), name).toObject(); }
    ASListener* listOf(ASObject* object) {
        ASObject* list = object ? swftest::get(object, "_listeners").toObject() : nullptr;
        return list && list->is(AS_LISTENER) ? static_cast<ASListener*>(list) : nullptr;
    }
};

// A listener method that takes the list away from the broadcaster it names.
void dropTheList(const FunctionCall& call) {
    ASObject* source = swftest::get(call.thisPtr, "source").toObject();
    swftest::set(source, "_listeners", ASValue());
    swftest::set(call.thisPtr, "heard", ASValue(true));
}

}  // namespace

TEST_F(Broadcasters, InitializeAddsAListAndTheMethodsAndListenersAreHeldOnce) {
    const As2Expr o = var("o");
    runLines({
        {all({setVar("o", as2Object({})), run(call(var("AsBroadcaster"), "initialize", {o}))}),
         member(member(o, "_listeners"), "length"), "0"},
        {nothing(), as2TypeOf(member(o, "broadcastMessage")), "function"},
        // initialize with no object, or with two arguments, does nothing.
        {all({setVar("p", as2Object({})), run(call(var("AsBroadcaster"), "initialize", {var("p"), num(1)}))}),
         as2TypeOf(member(var("p"), "_listeners")), "undefined"},
        {all({setVar("a", as2Object({{"name", str("a")}})),
              setMember(var("a"), "ping", tracer("a ping", {"x", "y"})),
              setVar("b", as2Object({{"name", str("b")}})),
              setMember(var("b"), "ping", tracer("b ping", {"x", "y"})),
              run(call(o, "addListener", {var("a")})), run(call(o, "addListener", {var("a")})),
              run(call(o, "addListener", {as2Null()})), run(call(o, "addListener", {var("b")})),
              run(call(o, "addListener", {as2Object({})}))}),  // no method "ping": passed over
         member(member(o, "_listeners"), "length"), "3"},
        // Members by index, "length" by name.
        {nothing(), member(member(member(o, "_listeners"), "1"), "name"), "b"},
        {nothing(), call(o, "broadcastMessage", {str("ping"), num(1), num(2)}), "a ping 1 2\nb ping 1 2\nundefined"},
        {nothing(), call(o, "broadcastMessage"), "undefined"},
        {nothing(), call(o, "broadcastMessage", {str("unheard")}), "undefined"},
        {run(call(o, "removeListener", {var("a")})), member(member(o, "_listeners"), "length"), "2"},
        {run(call(o, "removeListener", {var("a")})), member(member(o, "_listeners"), "length"), "2"},
    });

    // The four members are ordinary ones; the list enumerates its live indexes.
    ASObject* o2 = rootObject("o");
    ASSERT_NE(nullptr, o2);
    std::vector<std::string> names = swftest::enumerated(o2);
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"_listeners", "addListener", "broadcastMessage", "removeListener"}), names);
    ASListener* list = listOf(o2);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ((std::vector<std::string>{"0", "1"}), swftest::enumerated(list));

    // Listeners only the list refers to (the script's {} and this one) are collected and
    // no longer count.
    smart_ptr<ASObject> passing = new ASObject(player());
    list->getListeners().add(passing.get_ptr());
    EXPECT_EQ(3, swftest::get(list, "length").toNumber());
    weak_ptr<ASObject> gone(passing.get_ptr());
    passing = nullptr;
    m_root->beginCollection();
    player()->clearGarbageWait();
    player()->clearGarbageWait();
    ASSERT_EQ(nullptr, gone.get_ptr());
    EXPECT_EQ(1, swftest::get(list, "length").toNumber());
    EXPECT_EQ(rootObject("b"), swftest::get(list, "0").toObject());
}

TEST_F(Broadcasters, ABroadcastAskedForDuringOneIsDeliveredAfterItWithTheStackAsItWas) {
    const As2Expr o = var("o");
    auto pongAgain = [](As2Assembler& body) { as2Do(body, call(var("o"), "broadcastMessage", {str("pong")})); };
    runLines({
        {all({setVar("o", as2Object({})), run(call(var("AsBroadcaster"), "initialize", {o})),
              setVar("a", as2Object({})), setMember(var("a"), "ping", tracer("a ping", {"x"}, pongAgain)),
              setMember(var("a"), "pong", tracer("a pong", {})), setVar("b", as2Object({})),
              setMember(var("b"), "ping", tracer("b ping", {"x"})), setMember(var("b"), "pong", tracer("b pong", {})),
              run(call(o, "addListener", {var("a")})), run(call(o, "addListener", {var("b")}))}),
         call(o, "broadcastMessage", {str("ping"), num(7)}), "a ping 7\nb ping 7\na pong\nb pong\nundefined"},
    });

    // The same from native code, below a value of the caller's: the stack keeps its size
    // and that value.
    ASObject* source = rootObject("o");
    ASSERT_NE(nullptr, source);
    ASEnvironment env(player(), 16);
    env.push(ASValue("caller's"));
    env.push(ASValue(8));
    env.push(ASValue("ping"));
    ASValue result;
    const ASValue self(source);
    ASBroadcaster::sendMessage(FunctionCall(&result, source, &self, &env, 2, env.getTopIndex(), "broadcastMessage"));
    EXPECT_EQ((std::vector<std::string>{"a ping 8", "b ping 8", "a pong", "b pong"}), takeTraces());
    ASSERT_EQ(3, env.getStackSize());
    EXPECT_EQ("caller's", swftest::text(env.bottom(0)));
    EXPECT_TRUE(result.isUndefined());
    EXPECT_FALSE(listOf(source)->isBusy());
}

TEST_F(Broadcasters, AListenerThatDropsTheListDoesNotEndTheBroadcast) {
    // A list only the broadcaster holds (no player): dropping it would free it under the
    // broadcast that walks it.
    ASSERT_NE(nullptr, loadRoot(oneFrameMovie(scriptOf({}, nullptr))));
    smart_ptr<ASObject> source = new ASObject(nullptr);
    swftest::set(source.get_ptr(), "_listeners", ASValue(new ASListener(nullptr)));
    ASListener* list = listOf(source.get_ptr());
    ASSERT_NE(nullptr, list);
    std::vector<smart_ptr<ASObject>> listeners;
    for (int i = 0; i < 2; ++i) {
        listeners.push_back(new ASObject(player()));
        swftest::set(listeners.back().get_ptr(), "source", ASValue(source.get_ptr()));
        swftest::set(listeners.back().get_ptr(), "ping", swftest::native(&dropTheList, player()));
        list->getListeners().add(listeners.back().get_ptr());
    }
    ASEnvironment env(player(), 16);
    env.push(ASValue("ping"));
    ASValue result;
    const ASValue self(source.get_ptr());
    ASBroadcaster::sendMessage(FunctionCall(&result, source.get_ptr(), &self, &env, 1, env.getTopIndex()));
    for (const auto& listener : listeners) EXPECT_TRUE(swftest::get(listener.get_ptr(), "heard").toBool());
    EXPECT_TRUE(swftest::get(source.get_ptr(), "_listeners").isUndefined());
    EXPECT_EQ(1, env.getStackSize());
}

namespace {

// The native listener methods below count their calls; "storm" asks for one more storm
// from inside each delivery (so that only the budget ends it), up to kStormCap, and
// "fanOut" asks for kFanOut broadcasts of "deep" at once.
constexpr int kStormCap = 200000;
constexpr int kFanOut = 100000;
int g_storms = 0;
int g_deep = 0;

void broadcastFrom(const FunctionCall& call, const char* method, int times) {
    ASObject* source = swftest::get(call.thisPtr, "source").toObject();
    const ASValue self(source);
    for (int i = 0; i < times; ++i) {
        call.env->push(ASValue(method));
        ASValue result;
        ASBroadcaster::sendMessage(FunctionCall(&result, source, &self, call.env, 1, call.env->getTopIndex()));
        call.env->drop(1);
    }
}

void storm(const FunctionCall& call) {
    if (++g_storms < kStormCap) broadcastFrom(call, "storm", 1);
}

void fanOut(const FunctionCall& call) { broadcastFrom(call, "deep", kFanOut); }

void deep(const FunctionCall&) { ++g_deep; }

// A frame script: o broadcasts, l (with the natives above as methods) listens; the
// broadcast is asked for with the name, then "after" is traced.
std::vector<uint8_t> broadcastingScript(const std::string& name) {
    const As2Expr o = var("o");
    const As2Expr l = var("l");
    return scriptOf({{all({setVar("o", as2Object({})), run(call(var("AsBroadcaster"), "initialize", {o})),
                           setVar("l", as2Object({})), setMember(l, "source", o),
                           setMember(l, "storm", var("nativeStorm")), setMember(l, "fanOut", var("nativeFanOut")),
                           setMember(l, "deep", var("nativeDeep")), run(call(o, "addListener", {l})),
                           run(call(o, "broadcastMessage", {str(name)}))}),
                      str("after"), "after"}},
                    nullptr);
}

}  // namespace

// Deliveries cost the script's budget: a storm that listeners keep asking for ends with
// it (the frame script stops there), the queue left empty.
TEST_F(Broadcasters, AStormOfBroadcastsEndsWithTheBudget) {
    constexpr int kBudget = 20000;
    swftest::ScopedBudget budget(kBudget);
    g_storms = 0;
    ASSERT_NE(nullptr, loadRoot(oneFrameMovie(broadcastingScript("storm"))));
    ASObject* global = player()->getGlobal();
    swftest::set(global, "nativeStorm", swftest::native(&storm, player()));
    m_root->setCollectorInterval(0);
    m_root->advance(1.0f / 24.0f, false);
    EXPECT_TRUE(takeTraces().empty());
    EXPECT_GT(g_storms, 100);
    EXPECT_LT(g_storms, kBudget);
    ASListener* list = listOf(rootObject("o"));
    ASSERT_NE(nullptr, list);
    EXPECT_FALSE(list->isBusy());
    EXPECT_EQ(0, list->getPendingCount());
}

// 100,000 broadcasts queued at once by one listener are all delivered, in the same
// broadcast, well within the default budget.
TEST_F(Broadcasters, AHundredThousandQueuedBroadcastsAreAllDelivered) {
    g_deep = 0;
    ASSERT_NE(nullptr, loadRoot(oneFrameMovie(broadcastingScript("fanOut"))));
    ASObject* global = player()->getGlobal();
    swftest::set(global, "nativeFanOut", swftest::native(&fanOut, player()));
    swftest::set(global, "nativeDeep", swftest::native(&deep, player()));
    m_root->setCollectorInterval(0);
    m_root->advance(1.0f / 24.0f, false);
    EXPECT_EQ(std::vector<std::string>{"after"}, takeTraces());
    EXPECT_EQ(kFanOut, g_deep);
    EXPECT_EQ(0, listOf(rootObject("o"))->getPendingCount());
}

TEST_F(Broadcasters, KeyHasTheConstantsAndAnswersThatNoKeyIsDown) {
    const As2Expr key = var("Key");
    runLines({
        {nothing(), call(key, "isDown", {member(key, "SPACE")}), "false"},
        {nothing(), call(key, "getCode"), "0"},
        {nothing(), call(key, "isToggled", {num(20)}), "false"},
        {nothing(), as2TypeOf(call(key, "getAscii")), "undefined"},
        {nothing(), member(key, "PGUP"), "33"},
        {nothing(), member(key, "PGDN"), "34"},
        {nothing(), member(key, "DELETEKEY"), "46"},
        {nothing(), as2TypeOf(call(key, "isDown")), "undefined"},
        {run(call(key, "addListener")), call(key, "addListener", {as2Null()}), "undefined"},
        {run(call(key, "addListener", {as2Object({})})), call(key, "removeListener"), "undefined"},
    });
    EXPECT_TRUE(logged("key_is_down needs one argument (the key code)"));
    EXPECT_TRUE(logged("key_add_listener needs one argument (the listener object)"));
    EXPECT_TRUE(logged("key_add_listener passed a NULL object; ignored"));
    EXPECT_TRUE(logged("key_remove_listener needs one argument (the listener object)"));

    ASObject* object = swftest::get(player()->getGlobal(), "Key").toObject();
    ASSERT_TRUE(object && object->is(AS_KEY));
    // The listener stays registered (never called); the natives are not enumerated.
    EXPECT_EQ(1, static_cast<ASKey*>(object)->getListeners().size());
    std::vector<std::string> names = swftest::enumerated(object);
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"BACKSPACE", "CAPSLOCK", "CONTROL", "DELETEKEY", "DOWN", "END", "ENTER",
                                        "ESCAPE", "HOME", "INSERT", "LEFT", "PGDN", "PGUP", "RIGHT", "SHIFT", "SPACE",
                                        "TAB", "UP"}),
              names);
}
