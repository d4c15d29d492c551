#pragma once
// Lua handler references held by the widgets and their delegates. Calls: the object handed over
// is pushed as a userdata of its Lua class, the answer is the handler's one result as an
// integer (true 1, false and nil 0, a number truncated), and the Lua stack is left
// empty. Without an open script state nothing is called and the answer is 0.

#include "platform/engine/Ref.h"

// Stores a new handler reference in a slot, releasing the one it held.
void replaceScriptHandler(int& slot, int handler);

int callScriptHandler(int handler);
int callScriptHandler(int handler, engine::Ref* object, const char* typeName);
