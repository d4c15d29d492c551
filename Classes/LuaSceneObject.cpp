/*
 * Lets scripts load scene files, look up the loaded nodes and register Lua classes with the scene
 * loader. Each function checks its arguments, calls SceneObject and pushes the result, with nil
 * standing for a missing node or entry. Nodes found by name or index go through
 * toluafix_pushBuilderNode, which picks their Lua type, whereas load pushes the root as a plain
 * Node. Named entries are returned as small records that Lua owns and whose fields are read
 * through getters. The open function binds both classes to the global table.
 */
#include "Classes/LuaSceneObject.h"

#include "Classes/SceneObject.h"
#include "Classes/StructBuilderNodeReturn.h"
#include "Classes/tolua_fix.h"
#include "platform/engine/Node.h"
#include "platform/tolua/ToluaBinding.h"

namespace {

// These names serve both as the Lua class names and as the types that argument checks compare
// with, so registration and checks have to use the same constant.
constexpr const char* kType = "SceneObject";
constexpr const char* kRecord = "StructBuilderNodeReturn";

// SceneObject:create()
int SceneObject_create(lua_State* L) {
    ToluaArgs(L, "create").classTable(kType).end(2).check();
    toluafix_pushusertype_object(L, SceneObject::create(), kType);
    return 1;
}

// scene:load(fileName): the root node, or nil.
int SceneObject_load(lua_State* L) {
    // With a colon call the scene is index 1 and the file name index 2; end(3) rejects further
    // arguments.
    ToluaArgs(L, "load").self(kType).string(2).end(3).check();
    SceneObject* self = tolua_self<SceneObject>(L, "load");
    std::string fileName = tolua_tocppstring(L, 2, "");
    toluafix_pushusertype_object(L, self->load(fileName), "Node");
    return 1;
}

// scene:get(memberName): the node, as its own class when Lua knows it; nil when none.
int SceneObject_get(lua_State* L) {
    ToluaArgs(L, "get").self(kType).string(2).end(3).check();
    SceneObject* self = tolua_self<SceneObject>(L, "get");
    toluafix_pushBuilderNode(L, self->get(tolua_tocppstring(L, 2, "")), "LUA_SCENENODE");
    return 1;
}

// scene:getNamedByIndex(index): a new record of entry index (from 0); nil outside.
int SceneObject_getNamedByIndex(lua_State* L) {
    ToluaArgs(L, "getNamedByIndex").self(kType).number(2).end(3).check();
    SceneObject* self = tolua_self<SceneObject>(L, "getNamedByIndex");
    const SceneObject::NamedNode* entry = self->getNamedByIndex(tolua_toint(L, 2, 0));
    // Must come before the record is built, since its constructor arguments dereference entry.
    if (!entry) {
        lua_pushnil(L);
        return 1;
    }
    // Every call allocates a new record, so asking twice for index 0 gives two separate userdata.
    // Lua owns each and frees it through the collector set in tolua_SceneObject_open.
    tolua_pushusertype_and_takeownership(L, new StructBuilderNodeReturn(entry->first, entry->second), kRecord);
    return 1;
}

// scene:getNodeByIndex(index): the node of loaded entry index (from 0); nil outside.
int SceneObject_getNodeByIndex(lua_State* L) {
    ToluaArgs(L, "getNodeByIndex").self(kType).number(2).end(3).check();
    SceneObject* self = tolua_self<SceneObject>(L, "getNodeByIndex");
    toluafix_pushBuilderNode(L, self->getNodeByIndex(tolua_toint(L, 2, 0)), "LUA_SCENENODE");
    return 1;
}

// Shared body of the two count getters. The name is passed along so that an argument error
// mentions the function the script called.
int countOf(lua_State* L, const char* function, int (SceneObject::*count)() const) {
    ToluaArgs(L, function).self(kType).end(2).check();
    lua_pushnumber(L, (tolua_self<SceneObject>(L, function)->*count)());
    return 1;
}

int SceneObject_getNamedCount(lua_State* L) { return countOf(L, "getNamedCount", &SceneObject::getNamedCount); }
int SceneObject_getAllCount(lua_State* L) { return countOf(L, "getAllCount", &SceneObject::getAllCount); }

int SceneObject_InitNodeLoaderLibrary(lua_State* L) {
    ToluaArgs(L, "InitNodeLoaderLibrary").classTable(kType).end(2).check();
    SceneObject::InitNodeLoaderLibrary();
    return 0;
}

// SceneObject:registerLuaClassEx(className, createFunction)
int SceneObject_registerLuaClassEx00(lua_State* L) {
    // The form with one function. It is also where a call that does not fit the longer form ends
    // up, so this check is the one that reports wrong arguments for both.
    ToluaArgs(L, "registerLuaClassEx").classTable(kType).string(2).function(3).end(4).check();
    std::string className = tolua_tocppstring(L, 2, "");
    // The final 0 is the empty handler id: the class is registered without a property function.
    SceneObject::registerLuaClassEx(className, toluafix_ref_function(L, 3, 0), 0);
    return 0;
}

// SceneObject:registerLuaClassEx(className, createFunction, propertyFunction), tried first.
int SceneObject_registerLuaClassEx01(lua_State* L) {
    ToluaArgs args(L, "registerLuaClassEx");
    // ok() only tests, so a mismatch moves on to the shorter form with the Lua stack as it was.
    // For example, registerLuaClassEx("A", f) has no function at index 4 and is handled by the 00
    // version. No reference has been taken yet, so falling back leaves none behind.
    if (!args.classTable(kType).string(2).function(3).function(4).end(5).ok())
        return SceneObject_registerLuaClassEx00(L);
    std::string className = tolua_tocppstring(L, 2, "");
    // Both references are made only after the whole argument list has matched; the ids then pass
    // to registerLuaClassEx.
    int createFunctionID = toluafix_ref_function(L, 3, 0);
    int handlePropFunctionID = toluafix_ref_function(L, 4, 0);
    SceneObject::registerLuaClassEx(className, createFunctionID, handlePropFunctionID);
    return 0;
}

int SceneObject_clearLuaClass(lua_State* L) {
    ToluaArgs(L, "clearLuaClass").classTable(kType).end(2).check();
    SceneObject::clearLuaClass();
    return 0;
}

// record.node and record.name
int StructBuilderNodeReturn_node(lua_State* L) {
    auto* self = tolua_variableself<StructBuilderNodeReturn>(L, "node");
    // A record whose node pointer is null is passed on as null, so the script reads nil instead of
    // a wrapped empty entry.
    toluafix_pushBuilderNode(L, self->node.node ? &self->node : nullptr, "LUA_SCENENODE");
    return 1;
}

int StructBuilderNodeReturn_name(lua_State* L) {
    auto* self = tolua_variableself<StructBuilderNodeReturn>(L, "name");
    tolua_pushcppstring(L, self->name);
    return 1;
}

}  // namespace

int tolua_SceneObject_open(lua_State* L) {
    tolua_open(L);
    // Both type names are registered before the class declarations that use them.
    tolua_usertype(L, kType);
    tolua_usertype(L, kRecord);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);

    // Declared with the engine object as base: a scene object is no node, so node and
    // layer functions must not reach it.
    tolua_cclass(L, kType, kType, "Ref", nullptr);
    tolua_beginmodule(L, kType);
    tolua_function(L, "create", SceneObject_create);
    tolua_function(L, "load", SceneObject_load);
    tolua_function(L, "get", SceneObject_get);
    tolua_function(L, "getNamedByIndex", SceneObject_getNamedByIndex);
    tolua_function(L, "getNodeByIndex", SceneObject_getNodeByIndex);
    tolua_function(L, "getNamedCount", SceneObject_getNamedCount);
    tolua_function(L, "getAllCount", SceneObject_getAllCount);
    tolua_function(L, "InitNodeLoaderLibrary", SceneObject_InitNodeLoaderLibrary);
    // The next line registers the same name again and replaces this entry in the class table. The
    // order matters: the 01 version must come last, because it knows how to fall back to 00 but
    // not the other way round.
    tolua_function(L, "registerLuaClassEx", SceneObject_registerLuaClassEx00);
    tolua_function(L, "registerLuaClassEx", SceneObject_registerLuaClassEx01);
    tolua_function(L, "clearLuaClass", SceneObject_clearLuaClass);
    tolua_endmodule(L);

    // Unlike SceneObject, the record has a collector, because getNamedByIndex hands its ownership
    // to Lua.
    tolua_cclass(L, kRecord, kRecord, "", tolua_collect<StructBuilderNodeReturn>);
    tolua_beginmodule(L, kRecord);
    // The null setter makes the field read-only for scripts; the same holds for name.
    tolua_variable(L, "node", StructBuilderNodeReturn_node, nullptr);
    tolua_variable(L, "name", StructBuilderNodeReturn_name, nullptr);
    tolua_endmodule(L);

    tolua_endmodule(L);
    return 1;
}
