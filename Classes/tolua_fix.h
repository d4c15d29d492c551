#pragma once
// Handler references and engine objects handed to scripts.
//
// Native code that calls a script function later holds an integer reference id into the
// registry table "toluafix_refid_function_mapping": ids start at 1, are never reused and
// keep counting for the whole process, across Lua states. 0 means "no function".
//
// An engine object handed to scripts gets one userdata for its whole life, kept in
// "toluafix_refid_ptr_mapping" under its object id (which becomes its script reference
// id); its first type name is kept in "toluafix_refid_type_mapping" and its LuaData value
// in "toluafix_refid_userdata_mapping". When the object dies the entries go and the
// userdata holds null, so scripts that kept it get "invalid 'self'" errors. Objects that
// are no engine objects get the same through the held-object table (below).

#include <lua.hpp>

#include <cassert>
#include <map>
#include <string>

#include "platform/engine/Ref.h"
#include "platform/tolua/tolua++.h"

struct LUA_SCENENODE;

// Creates the four registry tables, makes the runtime push engine objects through
// toluafix_pushusertype_object, and installs the Lua support additions (LuaData,
// functionToString, executeString, simulateClick).
int toluafix_open(lua_State* L);

// The value at lo as a new handler reference id, or 0 (storing nothing) when it is no
// function. Every call takes a new id.
int toluafix_ref_function(lua_State* L, int lo, int def);
// Pushes what id holds (nil when nothing).
void toluafix_get_function_by_refid(lua_State* L, int refid);
void toluafix_remove_function_by_refid(lua_State* L, int refid);
// The binding test for a function argument (type text "[not function]").
int toluafix_isfunction(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
// Pushes nil for a null pointer, else the function *refid holds.
void toluafix_push_ref_function(lua_State* L, const int* refid, const char* type);

// Pushes the object's userdata (nil and -1 for null). An object seen before gives the
// userdata made the first time, with its first type. Returns 0.
int toluafix_pushusertype_object(lua_State* L, engine::Ref* object, const char* type);
// Classes whose engine base is not at their start cannot be handed over as one pointer.
template <class T>
int toluafix_pushusertype_object(lua_State* L, T* object, const char* type) {
    engine::Ref* ref = object;
    assert(static_cast<void*>(ref) == static_cast<void*>(object));
    return toluafix_pushusertype_object(L, ref, type);
}
// Drops a destroyed object: 0 on success; -1 for id 0 or a missing type entry, -2 when the
// id is unknown, -3 when the runtime's cache had no userdata for it. On every path that
// finds the userdata it is left holding null.
int toluafix_remove_object_by_refid(lua_State* L, int refid);
// Before the state closes: every object scripts hold forgets its script reference id (so
// its death does not call into the closed state) and its userdata holds null.
void clear_all_script_objects(lua_State* L);

// Objects that are no engine objects but that native code ends while scripts may hold
// them (the skeletal runtime's bones, slots, animation states and displays, plug-in
// protocols). Every push of a class hierarchy made held (type: its root class) records
// the object's userdata in "toluafix_held_objects" (weak values); when the object ends,
// toluafix_remove_held_object leaves that userdata holding null, so a script that kept it
// gets "invalid 'self'" errors instead of reaching freed memory.
void toluafix_hold_type(lua_State* L, const char* type);
// Records the userdata at lo as the one a script holds of the object, for a pusher of its
// own that does more than hold.
void toluafix_hold_object(lua_State* L, int lo, const void* object);
// Drops an ending object: 0 when a script's userdata held it (now null), -1 when none did.
int toluafix_remove_held_object(lua_State* L, const void* object);
// A scene-file node as its own class when Lua knows that class, else as "Node"; nil for a
// null record.
void toluafix_pushBuilderNode(lua_State* L, const LUA_SCENENODE* record, const char* type);

// String maps of the plug-in bindings.
int toluafix_is_stringmap(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
void toluafix_push_stringmap(lua_State* L, const std::map<std::string, std::string>& map, const char* type);
// The table at lo copied into one process-wide map (string keys; string or number values;
// other pairs are skipped), valid until the next call.
std::map<std::string, std::string>& toluafix_to_stringmap(lua_State* L, int lo, int def);

// Prints the Lua stack to standard output, top first.
void toluafix_stack_dump(lua_State* L, const char* label);
