#pragma once
// Booleans are plain script values: the Boolean constructors and the natives of the
// boolean method table.

namespace swf {

struct FunctionCall;

class ASBoolean {
public:
    // The ActionScript 2 Boolean function and the ActionScript 3 Boolean constructor:
    // with exactly one argument its boolean, otherwise false.
    static void ctor(const FunctionCall& call);
    static void init(const FunctionCall& call);

    // "true" or "false" from the receiver's boolean.
    static void toString(const FunctionCall& call);
    // Leaves the result undefined.
    static void valueOf(const FunctionCall& call);
};

}  // namespace swf
