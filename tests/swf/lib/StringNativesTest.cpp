// The string natives reached as scripts reach them, through the string method table of
// the string value: positions in characters of UTF-8 text, the limits of each method and
// split's pieces.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "swf/core/TypeIds.h"
#include "swf/vm/ExecutionLimits.h"
#include "tests/swf/lib/NativeCalls.h"

using namespace swf;
using swftest::callMember;
using swftest::elements;
using swftest::text;

namespace {

// Looks natives up by name on a string value and runs them against a receiver, comparing results
// as text. A table covers the ordinary calls and their limits; two further tests check what that
// text cannot show, such as how many pieces an empty string gives, and what happens when the
// receiver is no string or the result grows too long. The wide sample tells characters from bytes:
// it has 3 characters in 7 bytes.
class StringNatives : public swftest::PlayerFixture {};

// Two Chinese characters, three bytes each, then an ASCII letter.
const char kWide[] = "\xE4\xB8\xAD\xE6\x96\x87" "a";

}  // namespace

TEST_F(StringNatives, EachMethodOnItsLimits) {
    struct Case {
        const char* receiver;
        const char* method;
        std::vector<ASValue> args;
        const char* result;  // the text of the result; an array's elements joined by "|"
    };
    // Several rows pin behaviour that differs from standard ECMAScript. lastIndexOf treats its
    // second argument as the lowest index allowed: "b" stands at 1 and 4 in "abcab", so a start of
    // 2 gives 4 and a start of 5 gives -1. substr raises a negative start to 0, so (-2, 1) on
    // "hello" gives "h", while slice(-3) counts from the end and gives "llo". substring swaps
    // reversed bounds, but slice(3, 1) is empty. fromCharCode leaves out the code -1 and keeps the
    // next one.
    const Case cases[] = {
        {kWide, "length", {}, "3"},
        {kWide, "charAt", {ASValue(1)}, "\xE6\x96\x87"},
        {kWide, "charCodeAt", {ASValue(1)}, "25991"},
        {kWide, "charAt", {ASValue(-1)}, "undefined"},
        {kWide, "charAt", {ASValue(3)}, "undefined"},
        {kWide, "charCodeAt", {ASValue(3)}, "NaN"},
        {kWide, "indexOf", {ASValue("a")}, "2"},
        {kWide, "indexOf", {ASValue("a"), ASValue(10)}, "-1"},
        {kWide, "indexOf", {ASValue(""), ASValue(10)}, "3"},
        {kWide, "indexOf", {}, "-1"},
        {"abcab", "lastIndexOf", {ASValue("b"), ASValue(2)}, "4"},
        {"abcab", "lastIndexOf", {ASValue("b"), ASValue(5)}, "-1"},
        {"aaa", "lastIndexOf", {ASValue("aa")}, "1"},
        {"abc", "lastIndexOf", {ASValue("")}, "3"},
        {"hello", "slice", {ASValue(-3)}, "llo"},
        {"hello", "slice", {ASValue(3), ASValue(1)}, ""},
        {kWide, "slice", {ASValue(1), ASValue(-1)}, "\xE6\x96\x87"},
        {"hello", "substr", {ASValue(-2), ASValue(1)}, "h"},
        {"hello", "substr", {ASValue(1), ASValue(3)}, "ell"},
        {"hello", "substr", {ASValue(10)}, "undefined"},
        {"hello", "substr", {}, "undefined"},
        {"hello", "substring", {ASValue(4), ASValue(1)}, "ell"},
        {"hello", "substring", {ASValue(1), ASValue(4)}, "ell"},
        {"hello", "substring", {ASValue(-3)}, "hello"},
        {"x,y,,z", "split", {ASValue(",")}, "x|y||z"},
        {"x,", "split", {ASValue(",")}, "x|"},
        {"x,y,z", "split", {ASValue(","), ASValue(2)}, "x|y"},
        {"x,y,z", "split", {ASValue(","), ASValue(0)}, ""},
        {"xyz", "split", {ASValue("-")}, "xyz"},
        {kWide, "split", {}, "\xE4\xB8\xAD|\xE6\x96\x87|a"},
        {"", "split", {ASValue(",")}, ""},
        {"", "split", {ASValue("")}, ""},
        {"a--b--", "split", {ASValue("--")}, "a|b|"},
        {"x", "concat", {ASValue("a"), ASValue(1), ASValue(true)}, "xa1true"},
        {"any", "fromCharCode", {ASValue(72), ASValue(105)}, "Hi"},
        {"any", "fromCharCode", {ASValue(-1), ASValue(0x6587)}, "\xE6\x96\x87"},
        {"MiXed", "toUpperCase", {}, "MIXED"},
        {"MiXed", "toLowerCase", {}, "mixed"},
        {"self", "toString", {}, "self"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.receiver) + "." + row.method);
        ASValue receiver;
        receiver.setString(row.receiver);
        const ASValue got = callMember(player(), receiver, row.method, row.args);
        // Only an array result, as split gives, is joined with "|"; the final empty piece of "x,"
        // therefore shows as "x|".
        const bool isArray = got.toObject() && got.toObject()->is(AS_ARRAY);
        EXPECT_EQ(row.result, isArray ? elements(got) : text(got));
    }
}

// An array with no pieces and one holding a single empty piece both read as "" in the table, so
// the sizes are compared here.
TEST_F(StringNatives, TheEmptyTextSplitByADelimiterIsOneEmptyPiece) {
    ASValue empty;
    empty.setString("");
    const ASValue pieces = callMember(player(), empty, "split", {ASValue(",")});
    ASSERT_TRUE(pieces.toObject() && pieces.toObject()->is(AS_ARRAY));
    EXPECT_EQ(1, static_cast<ASArray*>(pieces.toObject())->size());
    // With the empty delimiter there are no characters to make pieces of.
    const ASValue none = callMember(player(), empty, "split", {ASValue("")});
    EXPECT_EQ(0, static_cast<ASArray*>(none.toObject())->size());
}

TEST_F(StringNatives, TheReceiverIsTheHeldTextAndLongResultsStopAtTheLimit) {
    // The natives of a string, run with a number as this: it holds no text.
    ASValue receiver;
    // This string only supplies the natives; its own text must not show up in the results below.
    receiver.setString("xyz");
    ASValue length;
    receiver.getMember(String("length"), &length);
    ASSERT_TRUE(length.isProperty());
    ASValue count;
    // The getter runs with 12 as this and gives 0, neither the 3 of "xyz" nor the 2 digits of the
    // number.
    length.getProperty(ASValue(12), &count);
    EXPECT_EQ(0, count.toNumber());
    ASValue concat;
    receiver.getMember(String("concat"), &concat);
    // The number is not converted either: the result is empty, not "5".
    EXPECT_EQ("", text(call_method(concat, nullptr, ASValue(5), 0, 0, "concat")));

    const std::string nine(9 << 20, 'a');
    ASValue big;
    big.setString(nine.c_str());
    // Each operand is 9 MiB, so the joined text would need 18 MiB. The call gives undefined rather
    // than a shortened text, and the log names the method.
    EXPECT_TRUE(callMember(player(), big, "concat", {big}).isUndefined());
    bool logged = false;
    for (const std::string& line : m_host.texts()) logged |= line.find("String's concat") != std::string::npos;
    EXPECT_TRUE(logged);
}
