#pragma once
// Lua module "NetClient": the global table NetClient holds the functions and is its own
// __index; every client userdata (one pointer to a NetClient) has it as its metatable, so
// scripts call NetClient.new(onMessage, onState) and the rest as methods:
//
//   connect(host, port)  state()  close()  update(fn)  send(main, sub, stream)
//   getOption(name)  setOption(name, value[, seconds])  init(host, port) / init(family)
//
// Arguments are taken from the top of the stack (self is always argument 1); a function
// with no stated result returns its last argument. Message bodies are NetStream light
// userdata that live only during the handler call.

#include <lua.hpp>

int luaopen_netclient(lua_State* L);
