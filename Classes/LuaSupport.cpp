#include "Classes/LuaSupport.h"

#include <climits>

#include "Classes/ToluaFixTables.h"
#include "Classes/tolua_fix.h"
#include "platform/engine/Director.h"
#include "platform/engine/Touch.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/script/LuaEngine.h"
#include "platform/tolua/ToluaBinding.h"

using namespace toluafix;

namespace {

constexpr int kSimulatedTouchId = INT_MAX;
// Registry table: the handler ids functionToString issued, as keys.
constexpr const char* kStringFunctionIds = "toluafix_refid_string_mapping";

engine::Ref* luaDataSelf(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "Ref", 0, &err)) tolua_invalidvariableself(L, "LuaData");
    return tolua_variableself<engine::Ref>(L, "LuaData");
}

// LuaData: any value a script keeps with an engine object, by its object id.
int getLuaData(lua_State* L) {
    engine::Ref* self = luaDataSelf(L);
    pushTable(L, kLuaData);
    lua_rawgeti(L, -1, self->getObjectId());
    return 1;
}

int setLuaData(lua_State* L) {
    engine::Ref* self = luaDataSelf(L);
    pushTable(L, kLuaData);
    lua_pushvalue(L, 2);
    lua_rawseti(L, -2, self->getObjectId());
    return 0;
}

// functionToString(f): a new handler reference id for f, as a decimal string ("0" when f
// is no function). The id is recorded: text that names it (rich-text markup) may call f.
int functionToString(lua_State* L) {
    int refid = toluafix_ref_function(L, 1, 0);
    if (refid != 0) {
        lua_getfield(L, LUA_REGISTRYINDEX, kStringFunctionIds);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -1);
            lua_setfield(L, LUA_REGISTRYINDEX, kStringFunctionIds);
        }
        lua_pushboolean(L, 1);
        lua_rawseti(L, -2, refid);
        lua_pop(L, 1);
    }
    lua_pushfstring(L, "%d", refid);
    return 1;
}

// executeString(code): the one integer the string execution yields.
int executeString(lua_State* L) {
    const char* code = luaL_checkstring(L, 1);
    int result = engine::LuaStack::executeString(L, code);
    lua_pushinteger(L, result);
    return 1;
}

// simulateClick(x, y): one touch began and ended at once at (x, y) in scene coordinates.
// Touch handlers may run scripts that empty this stack, so the arguments are read first.
int simulateClick(lua_State* L) {
    auto x = static_cast<float>(luaL_checkinteger(L, 1));
    auto y = static_cast<float>(luaL_checkinteger(L, 2));
    engine::Director* director = engine::Director::getInstance();
    engine::Point view = director->convertToUI(engine::Point(x, y));
    auto* touch = new engine::Touch;
    touch->setTouchInfo(kSimulatedTouchId, 0, 0);
    touch->setLocationInView(view.x, view.y, true);
    {
        engine::TouchSet touches;
        touches.add(touch);
        touch->release();
        engine::TouchDispatcher* dispatcher = director->getTouchDispatcher();
        dispatcher->touchesBegan(&touches, nullptr);
        dispatcher->touchesEnded(&touches, nullptr);
    }
    return 0;
}

}  // namespace

void openLuaSupport(lua_State* L) {
    tolua_usertype(L, "Ref");
    luaL_getmetatable(L, "Ref");
    tolua_variable(L, "LuaData", getLuaData, setLuaData);
    lua_pop(L, 1);
    tolua_beginmodule(L, nullptr);
    tolua_function(L, "functionToString", functionToString);
    tolua_function(L, "executeString", executeString);
    tolua_function(L, "simulateClick", simulateClick);
    tolua_endmodule(L);
}

bool isFunctionToStringId(lua_State* L, int id) {
    if (!L || id == 0) return false;
    lua_getfield(L, LUA_REGISTRYINDEX, kStringFunctionIds);
    bool issued = false;
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, id);
        issued = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return issued;
}

bool isLuaEngineOpen() {
    engine::LuaEngine* engine = engine::LuaEngine::currentEngine();
    return engine && engine->getLuaState();
}
