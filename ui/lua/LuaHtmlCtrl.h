#pragma once
// The Lua class HtmlCtrl (base "NodeRGBA"): new, new_local, delete, create(text),
// initWithText(text), and the variables AutoBreak and Text (read and write) and Width and
// Height (read only).

#include <lua.hpp>

int tolua_HtmlCtrl_open(lua_State* L);
