#pragma once
// The registry tables of handler references and script-held engine objects.

#include <lua.hpp>

namespace toluafix {

constexpr const char* kObjects = "toluafix_refid_ptr_mapping";
constexpr const char* kTypes = "toluafix_refid_type_mapping";
constexpr const char* kLuaData = "toluafix_refid_userdata_mapping";
constexpr const char* kFunctions = "toluafix_refid_function_mapping";
constexpr const char* kHeld = "toluafix_held_objects";

// Pushes one of the tables (nil in a state that toluafix_open did not open).
inline void pushTable(lua_State* L, const char* key) { lua_getfield(L, LUA_REGISTRYINDEX, key); }

}  // namespace toluafix
