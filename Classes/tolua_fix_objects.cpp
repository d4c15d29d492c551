// Engine objects handed to scripts: one userdata per object for its whole life, and the
// clean-up when the object dies or the state closes.

#include <cstdio>

#include "Classes/LuaSceneNode.h"
#include "Classes/ToluaFixTables.h"
#include "Classes/tolua_fix.h"
#include "platform/engine/Node.h"
#include "platform/script/LuaStack.h"

using namespace toluafix;

namespace {

// Pushes the runtime's cache of userdata for a type: its class's, else the global one.
void pushUbox(lua_State* L, const char* type) {
    luaL_getmetatable(L, type);
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "tolua_ubox");
        lua_remove(L, -2);
        if (lua_istable(L, -1)) return;
    }
    lua_pop(L, 1);
    lua_getfield(L, LUA_REGISTRYINDEX, "tolua_ubox");
}

// Calls the delete method of a LuaData table with the table.
void deleteLuaData(lua_State* L, int data) {
    if (!lua_istable(L, data)) return;
    lua_getfield(L, data, "delete");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushvalue(L, data);
    engine::LuaStack::executeFunction(L, 1, true);
}

}  // namespace

int toluafix_pushusertype_object(lua_State* L, engine::Ref* object, const char* type) {
    if (!object) {
        lua_pushnil(L);
        return -1;
    }
    pushTable(L, kObjects);
    if (!lua_istable(L, -1)) {
        // A state without the tables: an untracked object.
        lua_pop(L, 1);
        tolua_pushusertype_plain(L, object, type);
        return 0;
    }
    int objects = lua_gettop(L);
    int refid = object->getScriptRefId();
    if (refid != 0) {
        lua_rawgeti(L, objects, refid);
        if (lua_type(L, -1) == LUA_TUSERDATA) {
            lua_remove(L, objects);
            return 0;
        }
        lua_pop(L, 1);
    }
    refid = static_cast<int>(object->getObjectId());
    object->setScriptRefId(refid);
    tolua_pushusertype_plain(L, object, type);
    lua_pushvalue(L, -1);
    lua_rawseti(L, objects, refid);
    pushTable(L, kTypes);
    lua_pushstring(L, type);
    lua_rawseti(L, -2, refid);
    lua_pop(L, 1);
    lua_remove(L, objects);
    return 0;
}

int toluafix_remove_object_by_refid(lua_State* L, int refid) {
    if (refid == 0) return -1;
    int top = lua_gettop(L);
    pushTable(L, kObjects);
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return -2;
    }
    int objects = lua_gettop(L);
    lua_rawgeti(L, objects, refid);
    if (lua_type(L, -1) != LUA_TUSERDATA) {
        lua_settop(L, top);
        return -2;
    }
    // From here on scripts that kept the userdata hold a null object, whatever else fails.
    void** slot = static_cast<void**>(lua_touserdata(L, -1));
    void* pointer = *slot;
    *slot = nullptr;
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_rawseti(L, objects, refid);

    pushTable(L, kTypes);
    int types = lua_gettop(L);
    lua_rawgeti(L, types, refid);
    if (lua_type(L, -1) != LUA_TSTRING) {
        std::printf("[toluafix] remove object: refid %d (object %p) has no type\n", refid, pointer);
        lua_settop(L, top);
        return -1;
    }
    const char* type = lua_tostring(L, -1);  // stays on the stack while used
    lua_pushnil(L);
    lua_rawseti(L, types, refid);

    pushTable(L, kLuaData);
    int luaData = lua_gettop(L);
    lua_rawgeti(L, luaData, refid);
    if (!lua_isnil(L, -1)) {
        deleteLuaData(L, lua_gettop(L));
        lua_pushnil(L);
        lua_rawseti(L, luaData, refid);
    }
    lua_settop(L, luaData);

    pushUbox(L, type);
    int ubox = lua_gettop(L);
    lua_pushlightuserdata(L, pointer);
    lua_rawget(L, ubox);
    if (lua_isnil(L, -1)) {
        lua_settop(L, top);
        return -3;
    }
    void** cached = static_cast<void**>(lua_touserdata(L, -1));
    if (lua_type(L, -1) != LUA_TUSERDATA || !cached) {
        std::printf("[toluafix] remove object: refid %d (object %p, type %s) has no userdata storage\n", refid,
                    pointer, type);
        lua_settop(L, top);
        return -1;
    }
    if (*cached == pointer) *cached = nullptr;
    lua_pushlightuserdata(L, pointer);
    lua_pushnil(L);
    lua_rawset(L, ubox);
    lua_settop(L, top);
    return 0;
}

void clear_all_script_objects(lua_State* L) {
    pushTable(L, kObjects);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        if (lua_type(L, -1) == LUA_TUSERDATA) {
            void** slot = static_cast<void**>(lua_touserdata(L, -1));
            if (*slot) static_cast<engine::Ref*>(*slot)->setScriptRefId(0);
            *slot = nullptr;
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

void toluafix_pushBuilderNode(lua_State* L, const LUA_SCENENODE* record, const char*) {
    if (!record) {
        lua_pushnil(L);
        return;
    }
    // A class of that name: a type metatable, which the registry maps back to the name.
    const char* className = record->className.c_str();
    luaL_getmetatable(L, className);
    lua_rawget(L, LUA_REGISTRYINDEX);
    bool known = lua_type(L, -1) == LUA_TSTRING && record->className == lua_tostring(L, -1);
    lua_pop(L, 1);
    toluafix_pushusertype_object(L, record->node, known ? className : "Node");
}
