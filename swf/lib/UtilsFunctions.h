#pragma once
// The package functions of flash.utils.

namespace swf {

struct FunctionCall;

class ASUtils {
public:
    // Milliseconds since the first call in the process (which answers 0), counted across
    // the wrap of the player's tick.
    static void getTimer(const FunctionCall& call);
    // The class of the full name ("flash.display.Sprite"), initialised; null when there
    // is none.
    static void getDefinitionByName(const FunctionCall& call);
    // The next getTimer call answers 0 again (for tests that set the clock).
    static void restartTimerClock();
};

}  // namespace swf
