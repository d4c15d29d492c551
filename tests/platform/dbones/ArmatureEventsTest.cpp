// Animation events reaching real Lua functions through an armature's event dispatcher.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "Classes/DBonesEvent.h"
#include "Classes/ObjectPool.h"
#include "Classes/ToluaFixTables.h"
#include "Classes/tolua_fix.h"
#include "platform/dbones/Animation.h"
#include "platform/dbones/Armature.h"
#include "platform/dbones/Bone.h"
#include "platform/dbones/Slot.h"
#include "tests/platform/dbones/HeroArmature.h"
#include "tests/support/ScriptEngineFixture.h"

using dbones::Animation;
using dbones::Armature;
using dbones::EventEx;

namespace {

constexpr float kFrame = 1.0f / 24;

class ArmatureEventsTest : public testsupport::ScriptEngineFixture {
protected:
    void SetUp() override {
        ScriptEngineFixture::SetUp();
        ASSERT_EQ(run("events = {}\n"
                      "function record(t) events[#events + 1] = t end"),
                  "");
    }

    // A new handler reference to the Lua global name.
    int handler(const char* name) {
        lua_State* state = luaEngine->getLuaState();
        lua_getglobal(state, name);
        int id = toluafix_ref_function(state, -1, 0);
        lua_settop(state, 0);
        EXPECT_GT(id, 0);
        return id;
    }

    std::string events() { return eval("table.concat(events, ' ')"); }

    static void advance(Armature* a, int frames) {
        for (int i = 0; i < frames; ++i) a->advanceTime(kFrame);
    }

    testsupport::HeroArmature fixture;
};

TEST_F(ArmatureEventsTest, StartThenCompleteReachTheHandlersInOrder) {
    Armature* a = fixture.build();
    int record = handler("record");
    for (short type : {EventEx::START, EventEx::COMPLETE, EventEx::ANIMATION_FRAME_EVENT, EventEx::BONE_FRAME_EVENT})
        EXPECT_EQ(a->addEventListener(type, record), record);
    EXPECT_TRUE(a->hasEventListener(EventEx::COMPLETE));
    EXPECT_FALSE(a->hasEventListener(EventEx::LOOP_COMPLETE));

    a->getAnimation()->gotoAndPlay(StringFindKey("walk"));
    // start, then the arm's first frame (event code 103 on a bone timeline).
    advance(a, 1);
    EXPECT_EQ(events(), "103 302");
    // The main timeline's second frame carries "complete" (104): a frame event.
    advance(a, 1);
    EXPECT_EQ(events(), "103 302 301");
    advance(a, 4);
    EXPECT_EQ(events(), "103 302 301 104");
}

TEST_F(ArmatureEventsTest, FadesAndLoopsAreReported) {
    Armature* a = fixture.build();
    int record = handler("record");
    for (short type = EventEx::FADE_IN; type <= EventEx::FADE_OUT_COMPLETE; ++type) a->addEventListener(type, record);
    Animation* animation = a->getAnimation();
    animation->gotoAndPlay(StringFindKey("turn"), 2 * kFrame);
    advance(a, 2);
    EXPECT_EQ(events(), "101 106 103");
    advance(a, 4);  // "turn" loops every 4 frames
    EXPECT_EQ(events(), "101 106 103 105");
    run("events = {}");
    animation->gotoAndPlay(StringFindKey("walk"), kFrame);
    advance(a, 1);
    // The old state fades out; the new one fades in, and starts once that is done.
    EXPECT_EQ(events(), "102 107 101 106 103");
}

TEST_F(ArmatureEventsTest, ZOrderUpdatesAreDispatchedAtOnce) {
    Armature* a = fixture.build();
    int record = handler("record");
    a->addEventListener(EventEx::Z_ORDER_UPDATED, record);
    a->addEventListener(EventEx::START, record);
    a->getAnimation()->gotoAndPlay(StringFindKey("walk"));
    a->getSlot(StringFindKey("body"))->setZOrder(3);
    advance(a, 1);
    EXPECT_EQ(events(), "200 103");
    advance(a, 1);
    EXPECT_EQ(events(), "200 103");
}

TEST_F(ArmatureEventsTest, AnIdAddedTwiceIsCalledTwiceAndRemovedTwice) {
    Armature* a = fixture.build();
    int record = handler("record");
    a->addEventListener(EventEx::START, record);
    a->addEventListener(EventEx::START, record);
    EXPECT_EQ(a->getEventDispatcher().listenerCount(EventEx::START), 2u);
    a->getAnimation()->gotoAndPlay(StringFindKey("walk"));
    advance(a, 1);
    EXPECT_EQ(events(), "103 103");

    a->removeEventListener(EventEx::START, record);
    EXPECT_FALSE(a->hasEventListener(EventEx::START));
    lua_State* state = luaEngine->getLuaState();
    toluafix_get_function_by_refid(state, record);
    EXPECT_TRUE(lua_isnil(state, -1));  // the reference is released
    lua_settop(state, 0);
    a->getAnimation()->gotoAndPlay(StringFindKey("walk"));
    advance(a, 1);
    EXPECT_EQ(events(), "103 103");
}

Armature* s_doomed = nullptr;

int releaseDoomed(lua_State*) {
    if (s_doomed) s_doomed->release();
    s_doomed = nullptr;
    return 0;
}

TEST_F(ArmatureEventsTest, AHandlerThatEndsItsArmatureIsSafe) {
    CObjectPool<dbones::Bone>& bones = CObjectPool<dbones::Bone>::shardeInstance();
    size_t liveBones = bones.liveCount();
    lua_register(luaEngine->getLuaState(), "releaseArmature", releaseDoomed);
    ASSERT_EQ(run("function ender(t) record(t); releaseArmature() end"), "");
    Armature* a = fixture.build();
    a->retain();
    engine::AutoreleasePool::getInstance()->clear();
    ASSERT_EQ(a->getReferenceCount(), 1);
    s_doomed = a;
    // The first handler ends the armature; the others of the same dispatch still run.
    int ender = handler("ender"), record = handler("record");
    a->addEventListener(EventEx::START, ender);
    a->addEventListener(EventEx::START, record);
    a->addEventListener(EventEx::BONE_FRAME_EVENT, record);
    a->getAnimation()->gotoAndPlay(StringFindKey("walk"));
    a->advanceTime(kFrame);
    EXPECT_EQ(s_doomed, nullptr);
    EXPECT_EQ(events(), "103 103 302");
    EXPECT_EQ(bones.liveCount(), liveBones);
    // Its end released the handler references.
    lua_State* state = luaEngine->getLuaState();
    toluafix_get_function_by_refid(state, ender);
    EXPECT_TRUE(lua_isnil(state, -1));
    lua_settop(state, 0);
}

TEST_F(ArmatureEventsTest, HandlerIdsBelongToTheStateThatMadeThem) {
    Armature* a = fixture.build();
    a->retain();
    int record = handler("record");
    a->addEventListener(EventEx::START, record);

    // An in-process restart: the state closes and a new one opens.
    luaEngine->getLuaStack()->close();
    ASSERT_TRUE(luaEngine->getLuaStack()->open());
    lua_State* state = luaEngine->getLuaState();
    ASSERT_EQ(run("events = {}\n"
                  "function record(t) events[#events + 1] = t end"),
              "");
    // Give the new state a function under the old id, as if it meant something there.
    toluafix::pushTable(state, toluafix::kFunctions);
    lua_getglobal(state, "record");
    lua_rawseti(state, -2, record);
    lua_settop(state, 0);

    logLines.clear();
    a->getAnimation()->gotoAndPlay(StringFindKey("walk"));
    a->advanceTime(kFrame);
    EXPECT_EQ(events(), "");  // not called in the new state
    EXPECT_EQ(countLogged("[LUA ERROR]"), 0u);
    a->release();
    engine::AutoreleasePool::getInstance()->clear();
    // Nor released into it.
    toluafix_get_function_by_refid(state, record);
    EXPECT_TRUE(lua_isfunction(state, -1));
    lua_settop(state, 0);
}

}  // namespace
