#pragma once
// A reference-counted text that many string values share (SHARED_STRING values point at
// the embedded string and hold the holder), and the String class's natives.

#include "swf/core/RefCounted.h"
#include "swf/core/String.h"

namespace swf {

struct FunctionCall;

class ASString : public RefCounted {
public:
    // A copy of the text (null is the empty text), not permanent.
    explicit ASString(const char* text);
    ~ASString() override;

    String& getString() { return m_string; }
    const String& getString() const { return m_string; }

    // strtod over the whole text (leading white space allowed); true only when at least
    // one character was consumed and nothing is left over. `out` is written either way.
    static bool toNumber(double* out, const char* text);
    // The same with strtol in base 10 (saturating at the 32-bit limits).
    static bool toNumber(int* out, const char* text);

    // The ActionScript 2 String function and the ActionScript 3 String constructor: with
    // exactly one argument its text, otherwise the empty text.
    static void ctor(const FunctionCall& call);
    static void init(const FunctionCall& call);

    // The natives of the string method table (the class library's). The receiver is the
    // text the call's this value holds (the empty text for any other value); positions
    // and counts are in characters.
    static void length(const FunctionCall& call);
    static void toString(const FunctionCall& call);
    static void fromCharCode(const FunctionCall& call);
    static void charCodeAt(const FunctionCall& call);
    static void charAt(const FunctionCall& call);
    static void concat(const FunctionCall& call);
    static void indexOf(const FunctionCall& call);
    static void lastIndexOf(const FunctionCall& call);
    static void slice(const FunctionCall& call);
    static void split(const FunctionCall& call);
    static void substring(const FunctionCall& call);
    static void substr(const FunctionCall& call);
    static void toLowerCase(const FunctionCall& call);
    static void toUpperCase(const FunctionCall& call);

private:
    String m_string;
};

}  // namespace swf
