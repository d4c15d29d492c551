#pragma once
// The Lua classes of the plug-in result listeners (LuaAdsListener, LuaShareResultListener,
// LuaSocialResultListener, LuaUserActionListener: new, new_local and its call form,
// delete) and the set-listener calls of the protocols they are handed to (ProtocolAds,
// ProtocolShare, ProtocolSocial, ProtocolUser, each derived from PluginProtocol).

#include <lua.hpp>

int tolua_ResultListeners_open(lua_State* L);
