#pragma once
// The script handler bridge of the running Lua script engine: handler reference ids are
// resolved in the engine's handler-reference table and called through its protected call
// (errors are logged there, never raised), the stack left as it was found.

#include "net/ScriptHandlerBridge.h"

// Installs the bridge (once; every Lua module of the network classes calls it).
void installLuaHandlerBridge();
