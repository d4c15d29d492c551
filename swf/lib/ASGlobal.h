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
    // the interval at every tick; null when there is no function (a method name that is
    // not a string names none) or no interval.
    static void setInterval(const FunctionCall& call);
    // clearInterval(timer): the timer stops for good. Anything else does nothing.
    static void clearInterval(const FunctionCall& call);
    // The player library's version text.
    static void getVersion(const FunctionCall& call);
    // The input controller whose cursor the player's current root saw last; undefined
    // without a root.
    static void getActiveController(const FunctionCall& call);
    // ActionScript 3's int(value): the number truncated toward zero to a 32-bit integer
    // (NaN gives 0, numbers past the range the nearest limit).
    static void toInt(const FunctionCall& call);
    // ASSetPropFlags(object, names, set, clear): sets and clears the enumeration, deletion
    // and write flags (each masked with 7) of the object's own members named by the
    // string members of `names`, or of all of them without names. With three arguments
    // clear is 7 in a version-5 movie and 0 otherwise; when set and clear are both 0 every
    // member is hidden from enumeration instead.
    static void ASSetPropFlags(const FunctionCall& call);
};

}  // namespace swf
