#pragma once
// The binding runtime every script-facing module registers its classes and functions with.
// It keeps the calling conventions of the tolua++ C API, for Lua 5.2:
//
//   - a type name maps to a metatable in the registry (registry[name] = mt, registry[mt] =
//     name); every type also has a "const " twin that accepts the plain type;
//   - a class is that metatable: its methods are fields of it, its base class is its own
//     metatable, so lookups walk up the hierarchy; variables are getter/setter functions in
//     the ".get"/".set" tables of a class or a module;
//   - an object is a userdata holding one pointer. The same pointer pushed twice gives the
//     same userdata: the registry cache "tolua_ubox" (weak values) maps pointers to their
//     userdata, one cache per class hierarchy (field "tolua_ubox" of the root class) and
//     one global cache for types without a class;
//   - a userdata whose pointer is null is a dead object: every method checks its self and
//     raises "invalid 'self' in function '...'";
//   - objects that Lua owns are listed in "tolua_gc" and freed by their class collector
//     when the userdata is collected, exactly once.
//
// Errors are Lua errors (longjmp), so a binding checks all its arguments before it builds
// any C++ object. C++ exceptions never reach Lua: every function, variable accessor and
// collector registered here runs inside tolua_protect, which turns an exception into the
// Lua error "exception in function '<name>': <what>"; functions registered with the plain
// Lua API use tolua_protect themselves. See tests/platform/script/BindingExampleTest.cpp
// for the pattern every binding follows.

#include <lua.hpp>

#include <string>

// Argument test failures: the stack index, whether an array was expected, and the
// expected type.
struct tolua_Error {
    int index;
    int array;
    const char* type;
};

// Opens the runtime in a Lua state (once per state; later calls do nothing): the registry
// tables and the script module "tolua" (type, cast, isnull, takeownership,
// releaseownership, setpeer, getpeer).
void tolua_open(lua_State* L);

// Registration. A module or class context is the table on top of the stack.
// tolua_module creates the named table in the current one (name null: the global table);
// with hasvar it can hold variables.
void tolua_module(lua_State* L, const char* name, int hasvar);
// Pushes the named table of the current context (null: the global table).
void tolua_beginmodule(lua_State* L, const char* name);
void tolua_endmodule(lua_State* L);
// Declares a type name (and its "const " twin) without making it a class.
void tolua_usertype(lua_State* L, const char* type);
// Makes type a class named lname in the current module, derived from base (null or "" for
// none). col, when given, frees a Lua-owned object of this class (see tolua_register_gc).
void tolua_cclass(lua_State* L, const char* lname, const char* type, const char* base, lua_CFunction col);
// A function of the current module or class. A second registration under one name
// replaces the first; overloads chain by calling the earlier C function themselves when
// their argument tests fail (the last registered is the one Lua finds).
void tolua_function(lua_State* L, const char* name, lua_CFunction func);
// A variable of the current module or class; set may be null (read-only).
void tolua_variable(lua_State* L, const char* name, lua_CFunction get, lua_CFunction set);
void tolua_constant(lua_State* L, const char* name, lua_Number value);

// Argument tests. Each answers 1 when the value at lo fits and 0 otherwise, filling err.
// def: the argument is optional (absent passes). nil passes as a string, a boolean and a
// user type (references test tolua_isvaluenil first).
int tolua_isnumber(lua_State* L, int lo, int def, tolua_Error* err);
int tolua_isstring(lua_State* L, int lo, int def, tolua_Error* err);
int tolua_isboolean(lua_State* L, int lo, int def, tolua_Error* err);
int tolua_istable(lua_State* L, int lo, int def, tolua_Error* err);
int tolua_isuserdata(lua_State* L, int lo, int def, tolua_Error* err);
// A userdata of type or of a class derived from it ("const T" also accepts T).
int tolua_isusertype(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
// The class table of type itself (static functions called on the class).
int tolua_isusertable(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
// 1 when nothing is passed at lo (no extra argument).
int tolua_isnoobj(lua_State* L, int lo, tolua_Error* err);
// 1 (an error) when the value at lo is nil; an absent value answers 0 and is left to the
// next test.
int tolua_isvaluenil(lua_State* L, int lo, tolua_Error* err);

// Conversions; def is what an absent argument gives (and nil, for strings).
lua_Number tolua_tonumber(lua_State* L, int lo, lua_Number def);
const char* tolua_tostring(lua_State* L, int lo, const char* def);
std::string tolua_tocppstring(lua_State* L, int lo, const char* def);
int tolua_toboolean(lua_State* L, int lo, int def);
// The pointer a userdata holds (null for a dead object or a value that is no userdata).
void* tolua_tousertype(lua_State* L, int lo, void* def);
void* tolua_touserdata(lua_State* L, int lo, void* def);

// Pushes. A null pointer pushes nil. Pushing a pointer that already has a userdata pushes
// that one, turned into the requested type when that type derives from its current one.
void tolua_pushusertype(lua_State* L, void* value, const char* type);
void tolua_pushusertype_and_takeownership(lua_State* L, void* value, const char* type);
// A class hierarchy whose objects the program tracks itself (engine objects) has a pusher:
// a C function stored as the member ".push" of its root class, called with the pointer (a
// light userdata) and the type name, which pushes the userdata. tolua_pushusertype hands
// those pointers to it; the pusher makes its userdata with tolua_pushusertype_plain, the
// cache and type rules without the pusher.
void tolua_pushusertype_plain(lua_State* L, void* value, const char* type);
void tolua_pushnumber(lua_State* L, lua_Number value);
void tolua_pushstring(lua_State* L, const char* value);
void tolua_pushcppstring(lua_State* L, const std::string& value);
void tolua_pushboolean(lua_State* L, int value);
void tolua_pushuserdata(lua_State* L, void* value);

// Hands the object of the userdata at lo to Lua: its class collector frees it when the
// userdata is collected. Returns 0 when the value is no typed userdata.
int tolua_register_gc(lua_State* L, int lo);
// Before native code deletes the object of the userdata at lo (a script's delete): Lua
// stops owning it, it leaves the cache of userdata and the userdata holds null, so the
// collector never runs for it and later calls see a dead object. Returns the object
// (null when the userdata held none).
void* tolua_release(lua_State* L, int lo);

// Raises a Lua error. A message starting with "#f" reports the failed argument of err:
// "<message>\n     argument #<index> is '<given>'; '<expected>' expected.\n"; "#v" the
// assigned value: "<message>\n     value is '<given>'; '<expected>' expected.\n". Any
// other message (or a null err) is raised as it is. Never returns.
[[noreturn]] void tolua_error(lua_State* L, const char* msg, tolua_Error* err);

// The type name of the value at lo as the error reports give it; pushed on the stack.
const char* tolua_typename(lua_State* L, int lo);

#include "platform/tolua/ToluaProtect.h"
