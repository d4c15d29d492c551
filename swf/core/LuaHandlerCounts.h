#pragma once
// How many Lua listener entries, over every dispatcher of the process, hold each Lua
// handler reference. A reference is given back to the script engine only when the last
// entry holding it goes, so removing one of two entries of the same handler, or naming a
// handler that another dispatcher lists, never releases a function still listed. A Lua
// dispatch holds the handlers it is about to call in the same way.

namespace swf {

namespace LuaHandlerCounts {

void hold(int handler);
// One holder less; the last one releases the reference.
void release(int handler);
// Releases the reference when nothing holds it.
void releaseIfUnheld(int handler);
int count(int handler);

}  // namespace LuaHandlerCounts

}  // namespace swf
