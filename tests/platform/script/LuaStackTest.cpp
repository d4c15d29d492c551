// The execute contract of the Lua stack, string execution, global functions and handler
// references.

#include <gtest/gtest.h>

#include <climits>

#include "Classes/tolua_fix.h"
#include "tests/support/ScriptEngineFixture.h"

using namespace engine;

namespace {

// Runs chunks, functions and handler ids through the Lua stack and checks both the integer that
// comes back and the stack depth left behind. Calls that reduce to one integer leave depth zero,
// while executeFunction with false leaves its results to the caller. An error yields 0 in either
// case: it goes to the global __G__TRACKBACK__ if a script has defined one, and to the log
// otherwise.
class LuaStackTest : public testsupport::ScriptEngineFixture {
protected:
    LuaStack* stack() { return luaEngine->getLuaStack(); }
};

TEST_F(LuaStackTest, AnErrorWithoutTracebackIsLoggedAndYieldsZero) {
    EXPECT_EQ(stack()->executeString("error('bad')"), 0);
    EXPECT_TRUE(logged("[LUA ERROR] [string \"error('bad')\"]:1: bad"));
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(stack()->executeString("error({})"), 0);
    EXPECT_TRUE(logged("[LUA ERROR] (error object is a table value)"));
    EXPECT_EQ(stack()->executeString("this is not lua"), 0);
    // The rest of the line is Lua's own syntax message, so only the part up to the line number is
    // matched; the count shows that a compile error is logged once.
    EXPECT_EQ(countLogged("[LUA ERROR] [string \"this is not lua\"]:1:"), 1u);
}

TEST_F(LuaStackTest, TheTracebackFunctionHandlesErrorsAndNothingIsLogged) {
    ASSERT_EQ(run("function __G__TRACKBACK__(m) seen = m; return m end"), "");
    // Drops earlier lines so that the count below covers only the failing call.
    logLines.clear();
    EXPECT_EQ(stack()->executeString("error('bad')"), 0);
    EXPECT_EQ(eval("seen"), "[string \"error('bad')\"]:1: bad");
    EXPECT_EQ(countLogged("[LUA ERROR]"), 0u);
    EXPECT_EQ(lua_gettop(L), 0);
    // Successful calls leave nothing of the handler behind either.
    EXPECT_EQ(stack()->executeString("return 5"), 5);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaStackTest, OneResultBecomesAnInteger) {
    // Numbers are cut toward zero (-3.7 gives -3) and held within int (1e300 gives INT_MAX), and
    // NaN gives 0. Strings are not converted, so '5' gives 0 as 'x' does. Of several results the
    // first one counts: 7, 8 gives 7.
    struct Case {
        const char* code;
        int result;
    } cases[] = {
        {"return 3.7", 3},   {"return -3.7", -3},     {"return true", 1},     {"return false", 0},
        {"return 'x'", 0},   {"return '5'", 0},       {"return nil", 0},      {"return {}", 0},
        {"", 0},             {"return 1e300", INT_MAX}, {"return -1e300", INT_MIN}, {"return 0/0", 0},
        {"return 7, 8", 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stack()->executeString(c.code), c.result) << c.code;
        EXPECT_EQ(lua_gettop(L), 0) << c.code;
    }
}

TEST_F(LuaStackTest, AllResultsStayOnTheStack) {
    ASSERT_EQ(run("function three() return 1, 'two', 3 end function __G__TRACKBACK__(m) return m end"), "");
    lua_pushstring(L, "below");
    lua_getglobal(L, "three");
    EXPECT_EQ(stack()->executeFunction(0, false), 3);
    // Four values: "below" and the three results. The called function and the traceback handler
    // must both be gone, or the first result would not sit at index 2.
    ASSERT_EQ(lua_gettop(L), 4);
    EXPECT_STREQ(lua_tostring(L, 1), "below");
    EXPECT_EQ(lua_tonumber(L, 2), 1);
    EXPECT_STREQ(lua_tostring(L, 3), "two");
    EXPECT_EQ(lua_tonumber(L, 4), 3);
}

TEST_F(LuaStackTest, ExecuteByHandlerEmptiesTheStack) {
    ASSERT_EQ(run("calls = 0 function add(a, b) calls = calls + 1 return a + b end"), "");
    lua_getglobal(L, "add");
    int handler = toluafix_ref_function(L, -1, 0);
    lua_settop(L, 0);
    // An unrelated value lies under the arguments, to show that the call empties the whole stack
    // and not only what it used.
    lua_pushstring(L, "left over");
    stack()->pushInt(2);
    stack()->pushFloat(3.5f);
    // 2 + 3.5 is 5.5, which the integer result cuts to 5.
    EXPECT_EQ(stack()->executeFunctionByHandler(handler, 2), 5);
    EXPECT_EQ(lua_gettop(L), 0);

    // A removed id: the refid line, nothing called, the stack emptied all the same.
    luaEngine->removeScriptHandler(handler);
    logLines.clear();
    stack()->pushInt(1);
    stack()->pushInt(1);
    EXPECT_EQ(stack()->executeFunctionByHandler(handler, 2), 0);
    EXPECT_TRUE(logged("[LUA ERROR] function refid '" + std::to_string(handler) +
                       "' does not reference a Lua function"));
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(eval("calls"), "1");
}

TEST_F(LuaStackTest, GlobalFunctionsAndScriptFiles) {
    EXPECT_EQ(luaEngine->executeGlobalFunction("onBackground"), 0);
    EXPECT_TRUE(logged("[LUA ERROR] name 'onBackground' does not represent a Lua function"));
    ASSERT_EQ(run("function onBackground() return 9 end"), "");
    EXPECT_EQ(luaEngine->executeGlobalFunction("onBackground"), 9);

    // require "name": a preloaded module runs once.
    ASSERT_EQ(run("loads = 0 package.preload['a\"b'] = function() loads = loads + 1 end"), "");
    // The module name contains a double quote, which would end the string early if it went into
    // the require chunk unescaped.
    luaEngine->executeScriptFile("a\"b");
    luaEngine->executeScriptFile("a\"b");
    EXPECT_EQ(eval("loads"), "1");
}

TEST_F(LuaStackTest, PrintJoinsTheStringFormsWithTabs) {
    // Tables, functions, threads and userdata print as their bare type name, without the address
    // that Lua's tostring adds, so whole lines can be compared.
    struct Case {
        const char* code;
        const char* line;
    } cases[] = {
        {"print(1, nil, true, {})", "[LUA-print] 1\tnil\ttrue\ttable"},
        {"print(print, coroutine.create(print), false, 'x', 2.5)", "[LUA-print] function\tthread\tfalse\tx\t2.5"},
        {"print()", "[LUA-print] "},
        {"print(Point(1, 2))", "[LUA-print] userdata"},
    };
    for (const Case& c : cases) {
        logLines.clear();
        ASSERT_EQ(run(c.code), "") << c.code;
        EXPECT_EQ(logLines, std::vector<std::string>{c.line}) << c.code;
    }
}

TEST_F(LuaStackTest, ClosedStackDoesNothingAndReopensWithItsModules) {
    // The LuaStack object outlives its Lua state, so this pointer stays usable across close and
    // open. While closed, executing gives 0 and pushing does nothing.
    LuaStack* s = stack();
    s->close();
    EXPECT_EQ(luaEngine->getLuaState(), nullptr);
    EXPECT_EQ(s->executeString("return 1"), 0);
    EXPECT_EQ(s->executeFunctionByHandler(1, 0), 0);
    s->pushInt(1);
    EXPECT_TRUE(s->open());
    // open refuses while a state exists, so a second call cannot replace the one in use.
    EXPECT_FALSE(s->open());
    ASSERT_NE(luaEngine->getLuaState(), nullptr);
    // The joined type names show that the new state has its global function, the engine classes
    // and md5 registered again.
    EXPECT_EQ(eval("type(functionToString) .. type(Node) .. type(md5)"), "functiontabletable");
}

}  // namespace
