#pragma once
// The Lua classes of the UI widgets, each opened by its function: MaskLayer (base
// "Layer"), ContainerLayer (base "Layer"), EditBoxLayer (base "Layer") and
// TextFieldWithCursor (base "TextFieldTTF"); and the scroll, zoom and move callback
// setters added to ContainerLayer and ScrollView, opened after them.

#include <lua.hpp>

int tolua_MaskLayer_open(lua_State* L);
int tolua_ContainerLayer_open(lua_State* L);
int tolua_EditBoxLayer_open(lua_State* L);
int tolua_TextFieldWithCursor_open(lua_State* L);
int tolua_ScrollCallbacks_open(lua_State* L);
