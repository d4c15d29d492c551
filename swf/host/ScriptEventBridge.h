#pragma once
// How Flash events reach Lua functions: through the active script engine's event entry,
// with the event name "Swf Event" and a temporary ASEventForScript. Handler 0 stands for
// "no function" and is never called or released.

namespace swf {

class ASEvent;

// Calls the Lua function of the handler with ("Swf Event", the wrapped event); its result
// is not used. Nothing without a handler or an active script engine.
void executeSwfEvent(int handler, ASEvent* event);
// Releases the Lua function reference of the handler.
void unregisterScriptHandlerForSwf(int handler);

}  // namespace swf
