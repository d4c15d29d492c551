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
};

}  // namespace swf
