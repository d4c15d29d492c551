#pragma once
// The Boolean class's natives that the object model compares against.

namespace swf {

struct FunctionCall;

class ASBoolean {
public:
    // The ActionScript 2 Boolean function and the ActionScript 3 Boolean constructor:
    // with exactly one argument its boolean, otherwise false.
    static void ctor(const FunctionCall& call);
    static void init(const FunctionCall& call);
};

}  // namespace swf
