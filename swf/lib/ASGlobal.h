#pragma once
// The global functions of the class library that belong to no class.

namespace swf {

struct FunctionCall;

class ASGlobal {
public:
    // trace(value): the text of argument 0 as one line of the player log; no result.
    static void trace(const FunctionCall& call);
};

}  // namespace swf
