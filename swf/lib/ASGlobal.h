#pragma once
// The global functions of the class library that belong to no class.

namespace swf {

struct FunctionCall;

// Receives each trace line (without its line end) in place of the player log; swfrun and
// tests install one. A null hook sends the lines to the log again.
typedef void (*TraceHook)(const char* line, void* user);
void setTraceHook(TraceHook hook, void* user);

class ASGlobal {
public:
    // trace(value): the text of argument 0 as one line, to the trace hook when one is
    // installed, else to the player log; no result. Both script machines trace through it.
    static void trace(const FunctionCall& call);
    // setInterval(function, ms, ...) or setInterval(object, "method", ms, ...): an
    // interval timer that calls the function (on the object) with the arguments after
    // the interval at every tick; null when there is no function or no interval.
    static void setInterval(const FunctionCall& call);
    // clearInterval(timer): the timer stops for good. Anything else does nothing.
    static void clearInterval(const FunctionCall& call);
};

}  // namespace swf
