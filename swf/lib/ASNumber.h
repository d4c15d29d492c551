#pragma once
// The Number class's natives that the object model compares against.

namespace swf {

struct FunctionCall;

class ASNumber {
public:
    // The ActionScript 2 Number function and the ActionScript 3 Number, int and uint
    // constructors: with exactly one argument its number, otherwise 0.
    static void ctor(const FunctionCall& call);
    static void init(const FunctionCall& call);
};

}  // namespace swf
