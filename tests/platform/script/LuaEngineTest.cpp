// The script engine: one instance, the event entries the program's subsystems call.

#include <gtest/gtest.h>

#include "Classes/tolua_fix.h"
#include "platform/engine/Layer.h"
#include "tests/support/ScriptEngineFixture.h"

using namespace engine;

namespace {

// Turns global script functions into handler ids, passes those ids to the engine's event entries,
// and reads back what the handlers stored in globals. The fixture's engine is shared by the
// helpers, so the test that deletes it must put a new one in its place.
class LuaEngineTest : public testsupport::ScriptEngineFixture {
protected:
    // A handler reference to the global function name.
    int handlerOf(const char* name) {
        lua_State* state = luaEngine->getLuaState();
        lua_getglobal(state, name);
        int handler = toluafix_ref_function(state, -1, 0);
        // Clears the whole stack and not just the function, so call this only while nothing else
        // is kept there.
        lua_settop(state, 0);
        return handler;
    }
};

TEST_F(LuaEngineTest, OneEngineUntilItIsDeleted) {
    EXPECT_EQ(LuaEngine::defaultEngine(), luaEngine);
    EXPECT_EQ(LuaEngine::currentEngine(), luaEngine);
    delete luaEngine;
    EXPECT_EQ(LuaEngine::currentEngine(), nullptr);
    EXPECT_EQ(ScriptEngineManager::getInstance()->getScriptEngine(), nullptr);
    // The fixture still holds the deleted pointer, so it gets the new engine, which is then
    // registered with the manager again.
    luaEngine = LuaEngine::defaultEngine();
    ScriptEngineManager::getInstance()->setScriptEngine(luaEngine);
    EXPECT_NE(luaEngine->getLuaState(), nullptr);
}

TEST_F(LuaEngineTest, EventEntriesCallTheirHandlers) {
    ASSERT_EQ(run("function onEvent(name, object) got = name .. ' ' .. tolua.type(object) return 1 end "
                  "function onSound(id) sound = id end"),
              "");
    Layer* layer = Layer::create();
    // The handler's own return value, 1, comes back as the result; the last argument names the
    // class under which the layer is pushed.
    EXPECT_EQ(luaEngine->executeEvent(handlerOf("onEvent"), "Swf Event", layer, "Layer"), 1);
    EXPECT_EQ(eval("got"), "Swf Event Layer");
    luaEngine->executeMessageBox(handlerOf("onSound"), 7);
    EXPECT_EQ(eval("sound"), "7");
}

TEST_F(LuaEngineTest, EngineCallbacksReachScriptHandlers) {
    ASSERT_EQ(run("seen = {} function record(...) seen[#seen + 1] = table.concat({...}, ' ') end"), "");
    int handler = handlerOf("record");
    luaEngine->executeSchedule(handler, 0.5f, nullptr);
    luaEngine->executeNotification(handler, "event_come_to_foreground", nullptr);
    luaEngine->executeNodeEvent(handler, "enter", nullptr);
    luaEngine->executeKeypadEvent(handler, "backClicked");
    Touch* touch = Touch::create();
    // The touch takes y from the top of the window while the handler gets it from the bottom:
    // height - 5 arrives as 5. The handler sees phase, x, y, then the id, hence "moved 4 5 3".
    touch->setTouchInfo(3, 4, Director::getInstance()->getWinSize().height - 5);
    luaEngine->executeLayerTouchEvent(handler, TouchPhase::Moved, touch);
    EXPECT_EQ(eval("table.concat(seen, '|')"), "0.5|event_come_to_foreground|enter|backClicked|moved 4 5 3");
}

}  // namespace
