// Handler references and engine objects handed to scripts.

#include <gtest/gtest.h>

#include "Classes/LuaSceneNode.h"
#include "Classes/LuaSupport.h"
#include "Classes/tolua_fix.h"
#include "platform/engine/Layer.h"
#include "tests/support/ScriptEngineFixture.h"

using namespace engine;

namespace {

// These tests check what scripts receive for C++ functions and engine objects, and what is left of
// it once the C++ side is gone. Most of them run a Lua snippet through the fixture's run or eval,
// or push a value with a toluafix function, and then inspect the stack, the registry tables or the
// object's script id. An empty string from run means the snippet raised no error. Objects made
// with create() belong to the autorelease pool, so a test that must outlast a pool clear retains
// them. The closing tests send simulated clicks to a C++ delegate and to a script layer.
class ToluaFixTest : public testsupport::ScriptEngineFixture {
protected:
    // The pointer is read from the engine on each call, so it follows the close and reopen that
    // two of the tests do.
    lua_State* state() { return luaEngine->getLuaState(); }

    void setGlobal(const char* name, Ref* object, const char* type) {
        toluafix_pushusertype_object(state(), object, type);
        lua_setglobal(state(), name);
    }

    // Removes an object's entry from one of the registry tables.
    void dropEntry(const char* table, int refid) {
        lua_getfield(state(), LUA_REGISTRYINDEX, table);
        lua_pushnil(state());
        // With nil on top, the table sits at -2. The call stores nil under refid and pops the nil,
        // so the single pop below leaves the stack balanced.
        lua_rawseti(state(), -2, refid);
        lua_pop(state(), 1);
    }
};

TEST_F(ToluaFixTest, FunctionIdsAreNewForEveryReference) {
    // The same function is referenced twice and must still get two ids, the second one larger. The
    // number 3 is no function and gives id 0, as does a call with no argument.
    ASSERT_EQ(run("function f() end a = functionToString(f) b = functionToString(f) z = functionToString(3)"), "");
    EXPECT_EQ(eval("type(a)"), "string");
    EXPECT_EQ(eval("tonumber(b) > tonumber(a)"), "true");
    EXPECT_EQ(eval("z"), "0");
    EXPECT_EQ(eval("functionToString()"), "0");
    int id = std::stoi(eval("b"));
    toluafix_get_function_by_refid(state(), id);
    EXPECT_TRUE(lua_isfunction(state(), -1));
    lua_settop(state(), 0);
    // Removal frees the slot for good: looking the id up again pushes nil, so the caller still
    // finds one value on the stack.
    toluafix_remove_function_by_refid(state(), id);
    toluafix_get_function_by_refid(state(), id);
    EXPECT_TRUE(lua_isnil(state(), -1));
    toluafix_push_ref_function(state(), nullptr, "LUA_FUNCTION");
    EXPECT_TRUE(lua_isnil(state(), -1));
    lua_settop(state(), 0);
}

TEST_F(ToluaFixTest, IdsKeepGrowingAcrossAClosedAndReopenedState) {
    // The first id comes from a state that is then closed. If counting restarted with the new
    // state, an id still held by C++ could name an unrelated function.
    int before = std::stoi(eval("functionToString(print)"));
    luaEngine->close();
    EXPECT_FALSE(isLuaEngineOpen());
    ASSERT_TRUE(luaEngine->getLuaStack()->open());
    EXPECT_TRUE(isLuaEngineOpen());
    int after = std::stoi(eval("functionToString(print)"));
    EXPECT_GT(after, before);
}

TEST_F(ToluaFixTest, AnObjectHasOneUserdataWithItsFirstType) {
    Layer* layer = Layer::create();
    toluafix_pushusertype_object(state(), layer, "Node");
    toluafix_pushusertype_object(state(), layer, "Layer");
    // Raw equality compares identity and runs no metamethod, so both pushes must have produced the
    // very same userdata. The type stays "Node" although the second push asked for "Layer".
    EXPECT_TRUE(lua_rawequal(state(), -1, -2));
    EXPECT_STREQ(tolua_typename(state(), -1), "Node");
    EXPECT_EQ(layer->getScriptRefId(), static_cast<int>(layer->getObjectId()));
    lua_settop(state(), 0);
    // A plain push of the runtime goes through the same table, and may make the type
    // more derived.
    tolua_pushusertype(state(), layer, "Layer");
    toluafix_pushusertype_object(state(), layer, "Node");
    EXPECT_TRUE(lua_rawequal(state(), -1, -2));
    EXPECT_STREQ(tolua_typename(state(), -1), "Layer");
    lua_settop(state(), 0);
    // A null object returns -1 but still pushes nil, which keeps the number of pushed values the
    // same for callers.
    EXPECT_EQ(toluafix_pushusertype_object(state(), static_cast<Ref*>(nullptr), "Node"), -1);
    EXPECT_TRUE(lua_isnil(state(), -1));
    lua_settop(state(), 0);
}

TEST_F(ToluaFixTest, ADeadObjectLeavesANullUserdataAndItsLuaDataIsDeletedOnce) {
    // The delete callback counts its runs and notes whether n is already null at that moment. The
    // global data keeps the table reachable after the node is gone, so the note can be read later.
    // The second node carries a plain string, which has no delete to call.
    ASSERT_EQ(run("deletes = 0 n = Node:create() n:setTag(4) "
                  "n.LuaData = { delete = function(self) deletes = deletes + 1 self.gone = tolua.isnull(n) end } "
                  "data = n.LuaData "
                  "s = Node:create() s.LuaData = 'just a string'"),
              "");
    EXPECT_EQ(eval("n:getTag()"), "4");
    // The Lua globals n and s do not keep the nodes alive; the pool holds their last references.
    AutoreleasePool::getInstance()->clear();  // both nodes die
    EXPECT_EQ(eval("deletes"), "1");
    EXPECT_EQ(eval("data.gone"), "true");  // the object was already null inside delete
    EXPECT_EQ(run("n:getTag()"), "invalid 'self' in function 'getTag'");
    EXPECT_EQ(run("n:setPosition(1, 2)"), "invalid 'self' in function 'setPosition'");
    EXPECT_EQ(run("return n.LuaData"), "invalid 'self' in accessing variable 'LuaData'");
    EXPECT_EQ(run("return s.LuaData"), "invalid 'self' in accessing variable 'LuaData'");
    EXPECT_EQ(eval("tolua.isnull(n)"), "true");
    lua_getfield(state(), LUA_REGISTRYINDEX, "toluafix_refid_userdata_mapping");
    // A nil key starts a traversal. lua_next returns 0 at once when the table has no entry at all.
    lua_pushnil(state());
    EXPECT_EQ(lua_next(state(), -2), 0);  // no LuaData is left
    lua_settop(state(), 0);
}

TEST_F(ToluaFixTest, LuaDataBelongsToEngineObjects) {
    // Reading b.LuaData gives the stored table itself, not a copy, so writing x = 3 through it
    // replaces the 2.
    ASSERT_EQ(run("a = Node:create() b = Layer:create() a.LuaData = 1 b.LuaData = {x = 2} b.LuaData.x = 3"), "");
    EXPECT_EQ(eval("a.LuaData .. ' ' .. b.LuaData.x"), "1 3");
    ASSERT_EQ(run("a.LuaData = nil"), "");
    EXPECT_EQ(eval("a.LuaData"), "nil");
    // Node here is the class table and not an object, so there is nothing to attach data to.
    EXPECT_EQ(run("return Node.LuaData"), "invalid 'self' in accessing variable 'LuaData'");
}

TEST_F(ToluaFixTest, EveryRemovalPathLeavesTheUserdataNull) {
    // Each case damages one piece of the bookkeeping before removal and expects its own result
    // code, while the script's userdata must end up null in all of them.
    struct Case {
        const char* broken;  // the table whose entry is missing, or null
        int result;
    } cases[] = {
        {nullptr, 0},
        {"toluafix_refid_type_mapping", -1},
        {"ubox", -3},
    };
    for (const Case& c : cases) {
        auto* node = Node::create();
        // The extra reference keeps the node valid while its entries are taken apart by hand.
        node->retain();
        setGlobal("victim", node, "Node");
        int refid = node->getScriptRefId();
        // This table is not reached by name in the registry like the others: it is a field of the
        // class metatable, and its key is the object's address instead of the refid.
        if (c.broken && std::string(c.broken) == "ubox") {
            luaL_getmetatable(state(), "Node");
            lua_getfield(state(), -1, "tolua_ubox");
            lua_pushlightuserdata(state(), node);
            lua_pushnil(state());
            lua_rawset(state(), -3);
            lua_settop(state(), 0);
        } else if (c.broken) {
            dropEntry(c.broken, refid);
        }
        EXPECT_EQ(toluafix_remove_object_by_refid(state(), refid), c.result) << (c.broken ? c.broken : "intact");
        EXPECT_EQ(eval("tolua.isnull(victim)"), "true") << (c.broken ? c.broken : "intact");
        // A second removal of the same id gives -2 in all three cases, including those where the
        // first call reported a failure.
        EXPECT_EQ(toluafix_remove_object_by_refid(state(), refid), -2);
        // The id no longer leads to an object, so the node drops it before its references are
        // released.
        node->setScriptRefId(0);
        node->release();
    }
    EXPECT_EQ(toluafix_remove_object_by_refid(state(), 0), -1);
}

TEST_F(ToluaFixTest, ClearingDetachesEveryObjectBeforeTheStateCloses) {
    auto* node = Node::create();
    node->retain();
    setGlobal("kept", node, "Node");
    EXPECT_NE(node->getScriptRefId(), 0);
    // Clearing resets the node's own id as well as the userdata. The order matters: the node
    // outlives the state, and with id 0 it has nothing to look up there when it is destroyed.
    clear_all_script_objects(state());
    EXPECT_EQ(node->getScriptRefId(), 0);
    EXPECT_EQ(eval("tolua.isnull(kept)"), "true");
    luaEngine->close();
    node->release();  // dies with no state to tell
    AutoreleasePool::getInstance()->clear();
    EXPECT_TRUE(luaEngine->getLuaStack()->open());
}

TEST_F(ToluaFixTest, BuilderNodesArePushedAsTheirClassWhenLuaKnowsIt) {
    // Each entry pairs a class name with a node. "Layer" is a known class and is used as the type,
    // while "MyPanel" is unknown and falls back to "Node". The third name belongs to one of the
    // runtime's own tables, so finding something under a name must not be enough to treat it as a
    // class.
    LUA_SCENENODE layer{"Layer", Layer::create()};
    LUA_SCENENODE custom{"MyPanel", Node::create()};
    LUA_SCENENODE registryKey{"tolua_ubox", Node::create()};
    toluafix_pushBuilderNode(state(), &layer, "LUA_SCENENODE");
    EXPECT_STREQ(tolua_typename(state(), -1), "Layer");
    toluafix_pushBuilderNode(state(), &custom, "LUA_SCENENODE");
    EXPECT_STREQ(tolua_typename(state(), -1), "Node");
    toluafix_pushBuilderNode(state(), &registryKey, "LUA_SCENENODE");
    EXPECT_STREQ(tolua_typename(state(), -1), "Node");
    toluafix_pushBuilderNode(state(), nullptr, "LUA_SCENENODE");
    EXPECT_TRUE(lua_isnil(state(), -1));
    lua_settop(state(), 0);
}

TEST_F(ToluaFixTest, StringMapsCopyStringKeysWithStringOrNumberValues) {
    // Only a and b qualify: [1] has a number as its key, c holds a table and d a boolean. The
    // number 2.5 arrives as the text "2.5".
    ASSERT_EQ(run("t = { a = 'x', b = 2.5, [1] = 'skipped', c = {}, d = true }"), "");
    lua_getglobal(state(), "t");
    std::map<std::string, std::string>& map = toluafix_to_stringmap(state(), -1, 0);
    EXPECT_EQ(map, (std::map<std::string, std::string>{{"a", "x"}, {"b", "2.5"}}));
    lua_settop(state(), 0);
    toluafix_push_stringmap(state(), {{"k", "v"}, {"n", "1"}}, "std::map");
    lua_setglobal(state(), "m");
    EXPECT_EQ(eval("m.k .. m.n"), "v1");
    tolua_Error err;
    lua_pushnumber(state(), 1);
    EXPECT_FALSE(toluafix_is_stringmap(state(), 1, "std::map", 0, &err));
    // The error names the Lua type that was wanted, not the number that was found or the
    // "std::map" passed in.
    EXPECT_STREQ(err.type, "table");
    lua_settop(state(), 0);
}

TEST_F(ToluaFixTest, StackDumpListsTheSlotsFromTheTop) {
    // The values go in from bottom to top, so 1.5, pushed first, is listed last as slot -4.
    lua_pushnumber(state(), 1.5);
    lua_pushstring(state(), "s");
    lua_pushboolean(state(), 1);
    lua_newtable(state());
    testing::internal::CaptureStdout();
    toluafix_stack_dump(state(), "here");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Total [4] in lua stack: here\n  [-1] table\n  [-2] boolean true\n  [-3] string s\n"
              "  [-4] number 1.5\n\n");
    lua_settop(state(), 0);
}

TEST_F(ToluaFixTest, ExecuteStringReturnsTheOneInteger) {
    // The result is cut to an integer, 7.9 to 7, and there is one result even when the chunk
    // returns two. A chunk that fails gives 0 and logs its error once.
    EXPECT_EQ(eval("executeString('return 7.9')"), "7");
    EXPECT_EQ(eval("select('#', executeString('return 1, 2'))"), "1");
    EXPECT_EQ(eval("executeString('error(\"inner\")')"), "0");
    EXPECT_EQ(countLogged("[LUA ERROR] [string \"error(\"inner\")\"]:1: inner"), 1u);
    // The chunk returns nothing, which counts as 0, but it has set x by the time x is read: 0 + 5
    // = 5.
    EXPECT_EQ(eval("executeString('x = 5') + x"), "5");
}

class Recorder : public TouchDelegate {
public:
    // Returning true claims the touch, so that the later phases are delivered to this delegate
    // too.
    bool touchBegan(Touch* touch, Event*) override {
        record("began", touch);
        return true;
    }
    void touchMoved(Touch* touch, Event*) override { record("moved", touch); }
    void touchEnded(Touch* touch, Event*) override { record("ended", touch); }
    void touchCancelled(Touch* touch, Event*) override { record("cancelled", touch); }

    std::vector<std::string> events;

private:
    void record(const char* phase, Touch* touch) {
        // The current position is taken in world coordinates and the previous one in view
        // coordinates. Both are cut to integers, giving text such as "began 7 10,20 prev 0,0" for
        // a touch with id 7.
        Point p = touch->getLocation();
        Point previous = touch->getPreviousLocationInView();
        events.push_back(std::string(phase) + " " + std::to_string(touch->getId()) + " " + std::to_string(int(p.x)) +
                         "," + std::to_string(int(p.y)) + " prev " + std::to_string(int(previous.x)) + "," +
                         std::to_string(int(previous.y)));
    }
};

TEST_F(ToluaFixTest, SimulateClickDeliversOneBeganAndOneEndedTouch) {
    Recorder recorder;
    TouchDispatcher* dispatcher = Director::getInstance()->getTouchDispatcher();
    dispatcher->addTargetedDelegate(&recorder, 0, true);
    ASSERT_EQ(run("simulateClick(10, 20)"), "");
    dispatcher->removeDelegate(&recorder);
    // The exact list also proves that no moved or cancelled phase is sent, and that both phases
    // carry the same id.
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"began 2147483647 10,20 prev 0,0", "ended 2147483647 10,20 prev 0,0"}));
    EXPECT_EQ(run("simulateClick('a', 2)").find("bad argument #1 to 'simulateClick'"), 0u);
}

TEST_F(ToluaFixTest, SimulateClickReachesAScriptLayer) {
    ASSERT_EQ(run("touches = {} scene = Scene:create() layer = Layer:create() scene:addChild(layer) "
                  "layer:registerScriptTouchHandler(function(phase, x, y, id) "
                  "  touches[#touches + 1] = phase .. ' ' .. x .. ' ' .. y .. ' ' .. id return true end) "
                  "layer:setTouchEnabled(true) Director:getInstance():runWithScene(scene)"),
              "");
    // One pass of the main loop makes the scene the running one; the click has to come after it to
    // reach the layer.
    Director::getInstance()->mainLoop();
    ASSERT_EQ(run("simulateClick(10, 20)"), "");
    // The layer is in the running scene: its pre-touch phases come first.
    EXPECT_EQ(eval("table.concat(touches, '|')"),
              "prebegin 10 20 2147483647|began 10 20 2147483647|preend 10 20 2147483647|ended 10 20 2147483647");
}

}  // namespace
