#pragma once
// What the runtime's files share: registry keys, the type table and the metamethods.

#include <lua.hpp>

namespace tolua_detail {

// Registry keys.
constexpr const char* kOpened = "tolua_opened";
constexpr const char* kUbox = "tolua_ubox";  // also the field of a root class
constexpr const char* kGc = "tolua_gc";
constexpr const char* kCommonClass = "tolua_commonclass";

// Fields of class and module tables.
constexpr const char* kGet = ".get";
constexpr const char* kSet = ".set";
constexpr const char* kCall = ".call";
constexpr const char* kCollector = ".collector";
constexpr const char* kPusher = ".push";

// Deepest class hierarchy a lookup walks (guards against a cycle of bases).
constexpr int kMaxDepth = 64;

// Pushes the metatable of type, declaring the type (with its "const " twin) when new.
void pushTypeMetatable(lua_State* L, const char* type);
// Pushes the metatable of type, or nil when it was never declared.
void pushDeclaredMetatable(lua_State* L, const char* type);
// True when the class table at index mt is type or derives from it ("const T" also
// accepts T; a const class never passes for a plain one).
bool derivesFrom(lua_State* L, int mt, const char* type);
// Pushes the cache of userdata for the class table at index mt: its hierarchy's
// "tolua_ubox", or the global one.
void pushUbox(lua_State* L, int mt);
// Gives the class table at index mt (and its const twin) a cache of its own unless it has
// one; pushes that cache.
void pushOwnUbox(lua_State* L, const char* type);

// Looks for a field of a class table or its bases; pushes it and returns true, or pushes
// nothing and returns false.
bool findInHierarchy(lua_State* L, int mt, const char* field);

// Installs the class metamethods (__index, __newindex, __call, __gc) in the table at
// index mt.
void setClassEvents(lua_State* L, int mt);
// Installs the variable metamethods of a module in the table at index mt.
void setModuleEvents(lua_State* L, int mt);

// Makes the userdata at index ud an instance of the class at index mt when that class
// derives from the userdata's present one.
void upgradeType(lua_State* L, int ud, int mt);

}  // namespace tolua_detail
