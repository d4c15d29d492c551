#pragma once
// Numbers are plain script values: the Number constructors, the natives of the number
// method table and the global functions parseFloat, parseInt and isNaN.

namespace swf {

struct FunctionCall;

class ASNumber {
public:
    // The ActionScript 2 Number function and the ActionScript 3 Number, int and uint
    // constructors: with exactly one argument its number (not truncated), otherwise 0.
    static void ctor(const FunctionCall& call);
    static void init(const FunctionCall& call);

    // toString(): "NaN" or the number by "%.14g". toString(radix): the integer part in
    // that radix (2 to 36, digits 0-9 then A-Z; the empty text outside), a negative
    // number as "-" and the digits of its magnitude.
    static void toString(const FunctionCall& call);
    // Leaves the result undefined.
    static void valueOf(const FunctionCall& call);

    // With exactly one argument, the whole text it holds as a number; NaN otherwise.
    static void parseFloat(const FunctionCall& call);
    // With one argument or more, the whole text argument 0 holds as a base-10 integer; NaN
    // otherwise. A radix is not supported (logged, ignored).
    static void parseInt(const FunctionCall& call);
    // With exactly one argument, whether its number is NaN; true otherwise.
    static void isNaN(const FunctionCall& call);
};

}  // namespace swf
