#pragma once
// The argument conversions every native of the class library shares. An argument past the
// call's count reads as undefined (NaN as a number, empty as held text), whatever lies on
// the stack below the call's arguments.

#include "swf/core/ASValue.h"
#include "swf/core/FunctionCall.h"
#include "swf/vm/AS2Integer.h"

namespace swf {
namespace native {

// Argument i, undefined past the argument count.
inline const ASValue& arg(const FunctionCall& call, int i) {
    static const ASValue s_undefined;
    return i >= 0 && i < call.nargs ? call.arg(i) : s_undefined;
}

// The number conversion of argument i.
inline double number(const FunctionCall& call, int i) { return arg(call, i).toNumber(); }

// An integer: truncated toward zero; NaN gives 0, numbers past the signed 32-bit range
// the nearest limit.
inline int integer(double value) { return as2::toInt32(value); }
inline int integer(const FunctionCall& call, int i) { return integer(number(call, i)); }

// The text a string argument holds; every other value gives the empty text.
inline const String& heldText(const FunctionCall& call, int i) { return arg(call, i).toString(); }

// The full text conversion of argument i ("undefined", "true", numbers by %.14g, "null",
// an object's own text); `buffer` receives the text of a value that is no string.
inline const String& text(const FunctionCall& call, int i, String& buffer) { return arg(call, i).toString(buffer); }

}  // namespace native
}  // namespace swf
