// String maps of the plug-in bindings.

#include "Classes/tolua_fix.h"

int toluafix_is_stringmap(lua_State* L, int lo, const char*, int def, tolua_Error* err) {
    return tolua_istable(L, lo, def, err);
}

void toluafix_push_stringmap(lua_State* L, const std::map<std::string, std::string>& map, const char*) {
    lua_newtable(L);
    for (const auto& pair : map) {
        lua_pushlstring(L, pair.first.data(), pair.first.size());
        lua_pushlstring(L, pair.second.data(), pair.second.size());
        lua_rawset(L, -3);
    }
}

std::map<std::string, std::string>& toluafix_to_stringmap(lua_State* L, int lo, int) {
    static std::map<std::string, std::string>* s_map = new std::map<std::string, std::string>;
    std::map<std::string, std::string>& map = *s_map;
    map.clear();
    if (!lua_istable(L, lo)) return map;
    lo = lua_absindex(L, lo);
    lua_pushnil(L);
    while (lua_next(L, lo)) {
        int valueType = lua_type(L, -1);
        if (lua_type(L, -2) == LUA_TSTRING && (valueType == LUA_TSTRING || valueType == LUA_TNUMBER)) {
            size_t keyLength = 0, valueLength = 0;
            const char* key = lua_tolstring(L, -2, &keyLength);
            // A number value turns into its string form in its own slot; the key is left
            // alone, so the traversal goes on.
            const char* value = lua_tolstring(L, -1, &valueLength);
            map[std::string(key, keyLength)] = std::string(value, valueLength);
        }
        lua_pop(L, 1);
    }
    return map;
}
