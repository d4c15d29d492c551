// The Array methods reached as scripts reach them (the array method table), the numeric
// member names and keys, the text form and its limits, and sort with its options and
// with comparisons that answer anything.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "swf/core/ASEnvironment.h"
#include "swf/lib/ASArray.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/ExecutionLimits.h"
#include "tests/swf/lib/NativeCalls.h"

using namespace swf;
using swftest::arrayOf;
using swftest::callMember;
using swftest::elements;
using swftest::text;

namespace {

class ArrayMethods : public swftest::PlayerFixture {
protected:
    ASValue numbers(std::initializer_list<double> values) {
        ASArray* made = createArray(player());
        for (double value : values) made->push(ASValue(value));
        return ASValue(static_cast<ASObject*>(made));
    }
    ASValue call(const ASValue& array, const char* name, std::initializer_list<ASValue> args = {}) {
        return callMember(player(), array, name, args);
    }
    ASValue function(NativeFunction native) { return ASValue(new ASCppFunction(player(), native)); }
};

// Comparisons: a goes before b exactly when f(b, a) answers 1.
void byDifference(const FunctionCall& call) { call.result->setDouble(call.arg(0).toNumber() - call.arg(1).toNumber()); }
void usualOrder(const FunctionCall& call) {
    const double a = call.arg(0).toNumber();
    const double b = call.arg(1).toNumber();
    call.result->setDouble(a > b ? 1 : (a < b ? -1 : 0));
}
void alwaysOne(const FunctionCall& call) { call.result->setDouble(1); }
void alwaysTwo(const FunctionCall& call) { call.result->setDouble(2); }

ASArray* g_sorted = nullptr;
// Pushes onto the array being sorted at every comparison, and answers the usual order.
void pushingOrder(const FunctionCall& call) {
    g_sorted->push(ASValue("pushed"));
    usualOrder(call);
}

}  // namespace

TEST_F(ArrayMethods, TheMethodsAndTheirLimits) {
    struct Case {
        const char* what;
        std::vector<double> array;
        const char* method;
        std::vector<ASValue> args;
        const char* result;  // the result's text, or its elements for an array
        const char* after;   // the array afterwards
    };
    const ASValue x("x");
    const ASValue y("y");
    const Case cases[] = {
        {"join with a text", {1, 2, 3}, "join", {ASValue("-")}, "1-2-3", "1|2|3"},
        {"join without a separator", {1, 2, 3}, "join", {}, "1,2,3", "1|2|3"},
        {"join with a number, which holds no text", {1, 2, 3}, "join", {ASValue(0)}, "123", "1|2|3"},
        {"toString", {1.5, 2}, "toString", {}, "1.5,2", "1.5|2"},
        {"push", {1}, "push", {ASValue(2), ASValue(3)}, "3", "1|2|3"},
        {"pop", {1, 2}, "pop", {}, "2", "1"},
        {"pop of nothing", {}, "pop", {}, "undefined", ""},
        {"shift", {1, 2}, "shift", {}, "1", "2"},
        {"shift of nothing", {}, "shift", {}, "undefined", ""},
        {"unshift", {3}, "unshift", {ASValue(1), ASValue(2)}, "3", "1|2|3"},
        {"reverse leaves the result", {1, 2, 3}, "reverse", {}, "undefined", "3|2|1"},
        {"slice from the end", {1, 2, 3, 4}, "slice", {ASValue(-2)}, "3|4", "1|2|3|4"},
        {"slice backwards", {1, 2, 3, 4}, "slice", {ASValue(3), ASValue(1)}, "", "1|2|3|4"},
        {"slice past both ends", {1, 2, 3, 4}, "slice", {ASValue(-10), ASValue(10)}, "1|2|3|4", "1|2|3|4"},
        {"splice removes", {1, 2, 3, 4}, "splice", {ASValue(1), ASValue(2)}, "2|3", "1|4"},
        {"splice inserts only its first item", {1, 2, 3, 4}, "splice", {ASValue(1), ASValue(0), x, y}, "",
         "1|x|2|3|4"},
        {"splice at the end inserts nothing", {1, 2}, "splice", {ASValue(2), ASValue(0), x}, "", "1|2"},
        {"splice from the end", {1, 2, 3}, "splice", {ASValue(-1)}, "3", "1|2"},
        {"splice of a negative count removes nothing", {1, 2, 3}, "splice", {ASValue(1), ASValue(-5), x}, "",
         "1|x|2|3"},
        {"concat skips values that are no arrays", {1, 2}, "concat", {ASValue(3)}, "1|2", "1|2"},
        {"sort of nothing", {}, "sort", {}, "", ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        ASArray* made = createArray(player());
        for (double value : row.array) made->push(ASValue(value));
        const ASValue array(static_cast<ASObject*>(made));
        const ASValue result = callMember(player(), array, row.method, row.args);
        const std::string got = result.toObject() && result.toObject()->is(AS_ARRAY) ? elements(result) : text(result);
        EXPECT_EQ(row.result, got);
        EXPECT_EQ(row.after, elements(array));
    }

    // concat takes the elements of array arguments, the array itself included.
    const ASValue twelve = numbers({1, 2});
    EXPECT_EQ("1|2|4|5|1|2", elements(call(twelve, "concat", {ASValue(3), numbers({4, 5}), twelve})));
    // A this that is no array: nothing happens.
    ASValue push;
    twelve.getMember(String("push"), &push);
    const ASValue plain(new ASObject(player()));
    EXPECT_TRUE(call_method(push, nullptr, plain, 0, 0, "push").isUndefined());
}

TEST_F(ArrayMethods, ElementsByNameAndKey) {
    ASArray* made = createArray(player());
    const ASValue array(static_cast<ASObject*>(made));
    swftest::set(made, "5", ASValue("five"));
    EXPECT_EQ(6, swftest::get(made, "length").toNumber());
    made->setMemberByIndex(7, ASValue("seven"));
    EXPECT_EQ("seven", text(swftest::get(made, "07")));
    made->setMemberByIndex(0, ASValue("zero"));
    EXPECT_EQ("zero", text(swftest::get(made, "")));
    EXPECT_FALSE(made->setMemberByIndex(-1, ASValue(1)));
    made->setMemberByKey(ASValue(1.9), ASValue("one"));
    ASValue one;
    EXPECT_TRUE(made->getMemberByKey(ASValue(1), &one));
    EXPECT_EQ("one", text(one));
    // A length write is an ordinary member that reads never see.
    swftest::set(made, "length", ASValue(0));
    EXPECT_EQ(8, swftest::get(made, "length").toNumber());
    swftest::set(made, "tag", ASValue(1));
    std::vector<std::string> names = swftest::enumerated(made);
    ASSERT_EQ(10u, names.size());
    std::sort(names.begin(), names.begin() + 2);
    EXPECT_EQ((std::vector<std::string>{"length", "tag", "0", "1", "2", "3", "4", "5", "6", "7"}), names);
    // The methods come before members and elements.
    EXPECT_TRUE(swftest::get(made, "push").isFunction());
}

TEST_F(ArrayMethods, TheTextFormStopsAtItselfAndAtTheTextLimit) {
    // An array that holds itself: met again inside its own text, it is the empty text.
    ASArray* self = createArray(player());
    const ASValue array(static_cast<ASObject*>(self));
    self->push(ASValue(1));
    self->push(array);
    EXPECT_EQ("1,", text(call(array, "join")));
    EXPECT_STREQ("1,", self->toString());

    // Nested far deeper than any text conversion goes: no stack runs out.
    ASValue nested = arrayOf(player(), {ASValue("core")});
    for (int i = 0; i < 10000; ++i) nested = arrayOf(player(), {nested});
    EXPECT_EQ("", text(call(nested, "join")));

    // Two texts of 9 MB join past the limit: nothing is built (logged; called from the
    // host, each call is an execution of its own).
    const std::string nine(9 << 20, 'a');
    const ASValue big = arrayOf(player(), {ASValue(nine.c_str()), ASValue(nine.c_str())});
    EXPECT_TRUE(call(big, "join").isUndefined());
    EXPECT_TRUE(call(big, "toString").isUndefined());
    int lines = 0;
    for (const std::string& line : m_host.texts()) lines += line.find("Array's join") != std::string::npos;
    EXPECT_EQ(2, lines);
}

TEST_F(ArrayMethods, SortOptions) {
    auto words = [&] { return arrayOf(player(), {ASValue("banana"), ASValue("apple"), ASValue("Cherry")}); };
    struct Case {
        int options;
        const char* order;
    };
    const Case cases[] = {
        {0, "Cherry|apple|banana"},
        {1, "apple|banana|Cherry"},                 // CASEINSENSITIVE
        {2, "banana|apple|Cherry"},                 // DESCENDING
        {1 | 2, "Cherry|banana|apple"},
        {4 | 8, "Cherry|apple|banana"},             // UNIQUESORT and RETURNINDEXEDARRAY change nothing
    };
    for (const Case& row : cases) {
        const ASValue array = words();
        const ASValue result = call(array, "sort", {ASValue(row.options)});
        EXPECT_EQ(array.toObject(), result.toObject()) << row.options;
        EXPECT_EQ(row.order, elements(array)) << row.options;
    }
    // Case-insensitive ties are decided by case.
    const ASValue cases2 = arrayOf(player(), {ASValue("b"), ASValue("B"), ASValue("a")});
    call(cases2, "sort", {ASValue(1)});
    EXPECT_EQ("a|B|b", elements(cases2));

    const ASValue many = numbers({3, 10, 2, 10, 7});
    call(many, "sort", {ASValue(16 | 2)});  // NUMERIC | DESCENDING
    EXPECT_EQ("10|10|7|3|2", elements(many));

    // sortOn compares one member of the elements; it leaves the result.
    const ASValue byLength = arrayOf(player(), {ASValue("ccc"), ASValue("a"), ASValue("bb")});
    EXPECT_TRUE(call(byLength, "sortOn", {ASValue("length"), ASValue(16)}).isUndefined());
    EXPECT_EQ("a|bb|ccc", elements(byLength));
}

TEST_F(ArrayMethods, ScriptComparisonsThatAnswerAnything) {
    // Only an answer of exactly 1 orders a pair: the difference orders 2 before 1, not 3
    // before 1.
    const ASValue pair = numbers({2, 1});
    call(pair, "sort", {function(&byDifference)});
    EXPECT_EQ("1|2", elements(pair));
    const ASValue apart = numbers({3, 1});
    call(apart, "sort", {function(&byDifference)});
    EXPECT_EQ("3|1", elements(apart));

    std::vector<double> shuffled;
    for (int i = 0; i < 200; ++i) shuffled.push_back((i * 37) % 200);
    auto many = [&] {
        ASArray* made = createArray(player());
        for (double value : shuffled) made->push(ASValue(value));
        return made;
    };
    ASArray* usual = many();
    call(ASValue(static_cast<ASObject*>(usual)), "sort", {function(&usualOrder)});
    for (int i = 0; i < usual->size(); ++i) EXPECT_EQ(i, (*usual)[i].toNumber());

    // Inconsistent answers, or none that orders anything: every element stays once.
    for (NativeFunction order : {&alwaysOne, &alwaysTwo}) {
        ASArray* sorted = many();
        call(ASValue(static_cast<ASObject*>(sorted)), "sort", {function(order)});
        std::vector<double> seen;
        for (int i = 0; i < sorted->size(); ++i) seen.push_back((*sorted)[i].toNumber());
        std::sort(seen.begin(), seen.end());
        for (int i = 0; i < 200; ++i) EXPECT_EQ(i, seen[size_t(i)]);
    }

    // A comparison that grows the array: the sorted copy is written back, the pushed
    // elements are gone.
    g_sorted = many();
    call(ASValue(static_cast<ASObject*>(g_sorted)), "sort", {function(&pushingOrder)});
    ASSERT_EQ(200, g_sorted->size());
    for (int i = 0; i < 200; ++i) EXPECT_EQ(i, (*g_sorted)[i].toNumber());
    g_sorted = nullptr;
}
