// The pattern every subsystem follows to give scripts a class and a function.
//
// 1. Each bound function tests all its arguments first, with ToluaArgs, in argument order,
//    ending with end(next index) so extra arguments are refused. A failed test raises
//    "#ferror in function '<lua name>'." with the argument report.
// 2. Then it takes its self with tolua_self<T>: an object that died raises
//    "invalid 'self' in function '<name>'".
// 3. Engine objects (derived from engine::Ref) are pushed with tolua_pushusertype under
//    their class name: the runtime hands them to the handler-reference tables, so the
//    same object is always the same userdata and a dead one reads as null. Values returned
//    by value are pushed with tolua_pushcopy (Lua owns and collects them).
// 4. Script functions handed to native code become handler reference ids
//    (toluafix_ref_function); native code calls them later through the script engine.
// 5. C++ exceptions never reach Lua: the runtime runs every function it registers inside
//    tolua_protect, so a throw becomes "exception in function '<name>': <what>" (C
//    functions registered with the plain Lua API call tolua_protect themselves).
// 6. A native call that runs script handlers empties the Lua stack of the running binding
//    (handler calls clean up after themselves): read every argument before such a call.
// 7. Overloads: register every form under one name; the last registered is tried first
//    and calls the earlier C function when its tests fail.
// 8. The opener declares the types, then the classes with their functions, and is called
//    from its step in Classes/LuaModules.cpp.

#include <gtest/gtest.h>

#include <stdexcept>

#include "Classes/tolua_fix.h"
#include "platform/tolua/ToluaBinding.h"
#include "tests/support/ScriptEngineFixture.h"

using namespace engine;

namespace {

// The class to bind: an engine object that counts and may call a script back.
class Counter : public Ref {
public:
    static Counter* create() {
        auto* counter = new Counter;
        counter->autorelease();
        return counter;
    }
    ~Counter() override {
        if (m_handler)
            if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
                engine->removeScriptHandler(m_handler);
    }
    int add(int n) {
        if (n < 0) throw std::invalid_argument("negative step");
        m_value += n;
        if (m_handler) {
            if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
                engine->executeMessageBox(m_handler, m_value);
        }
        return m_value;
    }
    int value() const { return m_value; }
    void onChange(int handler) { m_handler = handler; }

private:
    Counter() = default;
    int m_value = 0;
    int m_handler = 0;
};

// Counter:create()
int Counter_create(lua_State* L) {
    ToluaArgs(L, "create").classTable("Counter").end(2).check();
    tolua_pushusertype(L, Counter::create(), "Counter");
    return 1;
}

// counter:add() adds 1 ...
int Counter_add00(lua_State* L) {
    ToluaArgs(L, "add").self("Counter").end(2).check();
    lua_pushnumber(L, tolua_self<Counter>(L, "add")->add(1));
    return 1;
}

// ... counter:add(n) adds n (registered last: tried first).
int Counter_add01(lua_State* L) {
    ToluaArgs args(L, "add");
    if (!args.self("Counter").number(2).end(3).ok()) return Counter_add00(L);
    Counter* self = tolua_self<Counter>(L, "add");
    int n = tolua_toint(L, 2, 0);
    lua_pushnumber(L, self->add(n));
    return 1;
}

int Counter_getValue(lua_State* L) {
    ToluaArgs(L, "getValue").self("const Counter").end(2).check();
    lua_pushnumber(L, tolua_self<Counter>(L, "getValue")->value());
    return 1;
}

// counter:onChange(f): f gets the new value after each add.
int Counter_onChange(lua_State* L) {
    ToluaArgs(L, "onChange").self("Counter").function(2).end(3).check();
    Counter* self = tolua_self<Counter>(L, "onChange");
    self->onChange(toluafix_ref_function(L, 2, 0));
    return 0;
}

// A function of a module: example.twice(n).
int example_twice(lua_State* L) {
    ToluaArgs(L, "twice").number(1).end(2).check();
    lua_pushnumber(L, 2 * tolua_tonumber(L, 1, 0));
    return 1;
}

int tolua_Example_open(lua_State* L) {
    tolua_open(L);
    tolua_usertype(L, "Counter");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, "Counter", "Counter", "Ref", nullptr);
    tolua_beginmodule(L, "Counter");
    tolua_function(L, "create", Counter_create);
    tolua_function(L, "add", Counter_add00);
    tolua_function(L, "add", Counter_add01);
    tolua_function(L, "getValue", Counter_getValue);
    tolua_function(L, "onChange", Counter_onChange);
    tolua_endmodule(L);
    tolua_module(L, "example", 0);
    tolua_beginmodule(L, "example");
    tolua_function(L, "twice", example_twice);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}

class BindingExampleTest : public testsupport::ScriptEngineFixture {
protected:
    void SetUp() override {
        ScriptEngineFixture::SetUp();
        tolua_Example_open(luaEngine->getLuaState());
    }
};

TEST_F(BindingExampleTest, TheBoundClassAndFunctionWork) {
    ASSERT_EQ(run("c = Counter:create() c:retain() seen = {} "
                  "c:onChange(function(v) seen[#seen + 1] = v end) c:add() c:add(5)"),
              "");
    EXPECT_EQ(eval("c:getValue() .. ' ' .. table.concat(seen, ',')"), "6 1,6");
    EXPECT_EQ(eval("example.twice(21)"), "42");
    EXPECT_EQ(eval("c.LuaData"), "nil");  // what every engine object has
    EXPECT_EQ(run("c:add(-1)"), "exception in function 'add': negative step");
    EXPECT_EQ(run("c:add('many')"), "error in function 'add'.\n     argument #2 is 'string'; '[no object]' expected.\n");
    // The script lets go and the frame's pool drain ends the object.
    EXPECT_EQ(run("c:release()"), "");
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(run("c:getValue()"), "invalid 'self' in function 'getValue'");
}

}  // namespace
