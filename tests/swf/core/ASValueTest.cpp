// Script values: conversions, equality, flags, property values and ownership.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "swf/vm/ASCppFunction.h"
#include "swf/lib/ASNumber.h"
#include "swf/lib/ASBoolean.h"
#include "swf/core/ASObject.h"
#include "swf/core/ASProperty.h"
#include "swf/core/ASString.h"
#include "swf/core/ASValue.h"
#include "swf/core/PermanentStringCache.h"
#include "tests/swf/core/CountingAllocator.h"
#include "tests/support/swf/PlayerFixture.h"

using namespace swf;
using swftest::text;

namespace {

// Shared by every test that uses countingGetter, so a test that checks the count has to set it to
// zero first. The equality matrix also runs the getter and leaves the counter raised.
int g_getterCalls = 0;

// Answers the number 2, so a property read through it can be told from undefined and can equal the
// number 2 and the text '2' in the matrix.
void countingGetter(const FunctionCall& call) {
    ++g_getterCalls;
    call.result->setDouble(2);
}

// A value whose tag is none of the seven kinds (bytecode can produce any byte).
ASValue withTag(int tag) {
    ASValue value;
    int8_t raw = static_cast<int8_t>(tag);
    // Overwrites the first byte only, which relies on the tag being stored at offset zero of
    // ASValue. The rest keeps the state of a default value. Copying bytes rather than assigning
    // lets the tag take numbers that no setter would give it.
    std::memcpy(reinterpret_cast<unsigned char*>(&value), &raw, 1);
    return value;
}

}  // namespace

// The finite rows match printf's %.14g: at most 14 significant digits, trailing zeros dropped, and
// an exponent once the decimal exponent reaches 14 or falls below -4. So 0.1 + 0.2, really
// 0.30000000000000004, prints as 0.3, and 0.0001 stays plain while 0.00001 becomes 1e-05. The
// fifteenth digit of 123456789012345 is an exact tie and rounds to the even digit 4.
TEST(ASValueConversion, NumbersToText) {
    struct Case {
        double number;
        const char* text;
    };
    const Case cases[] = {
        {0.1 + 0.2, "0.3"},
        {1e21, "1e+21"},
        {1e14, "1e+14"},
        {99999999999999.0, "99999999999999"},   // 14 digits stay plain
        {100000000000000.0, "1e+14"},          // 15 digits take the exponent
        {123456789012345.0, "1.2345678901234e+14"},
        {1.0 / 3.0, "0.33333333333333"},
        {-0.0, "-0"},
        {std::nan(""), "NaN"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {42, "42"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, text(ASValue(c.number))) << c.text;
}

// Leading blanks, tabs and line breaks are skipped, but whatever follows the number makes the
// parse fail, even a single space. Empty text fails as well instead of giving 0.
TEST(ASValueConversion, TextToNumber) {
    struct Case {
        const char* text;
        double number;  // NaN: the parse fails
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"", nan},   {" 1", 1},   {"1 ", nan},    {"0x10", 16},  {"1e3", 1000}, {"2.5E-1", 0.25},
        {"12abc", nan}, {"-7", -7}, {"\t\n3", 3}, {".5", 0.5},
    };
    for (const Case& c : cases) {
        const double got = ASValue(c.text).toNumber();
        // NaN compares unequal to itself, so the failing rows need isnan instead of EXPECT_EQ.
        if (std::isnan(c.number))
            EXPECT_TRUE(std::isnan(got)) << "'" << c.text << "'";
        else
            EXPECT_EQ(c.number, got) << "'" << c.text << "'";
    }
    EXPECT_EQ(1.0, ASValue(true).toNumber());
    EXPECT_TRUE(std::isnan(ASValue().toNumber()));
    EXPECT_TRUE(std::isnan(ASValue(nullptr).toNumber()));

    double out = -1;
    // The digits before the x are stored and the leftover then turns the answer into false.
    // Callers have to go by the returned flag, because the number alone looks like a good one. The
    // start value -1 proves that the 5 was written here.
    EXPECT_FALSE(ASString::toNumber(&out, "5x"));
    EXPECT_EQ(5.0, out);  // written even when the parse fails
}

// Text is judged by its length and not its content, so "0" and "false" are both true. NaN is true
// too, unlike in standard ECMAScript, while zero of either sign is false.
TEST(ASValueConversion, BooleanRules) {
    ASObject* object = new ASObject(nullptr);
    struct Case {
        ASValue value;
        bool expected;
    };
    const Case cases[] = {
        {ASValue("0"), true},      {ASValue("false"), true}, {ASValue(""), false},
        {ASValue(std::nan("")), true}, {ASValue(-0.0), false}, {ASValue(0.5), true},
        {ASValue(nullptr), false}, {ASValue(object), true}, {ASValue(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, c.value.toBool()) << text(c.value);
}

// Null reports "null" here, where standard ECMAScript would report "object", and a native function
// has a type name of its own apart from plain objects.
TEST(ASValueConversion, TypeNames) {
    EXPECT_STREQ("undefined", ASValue()._typeof());
    EXPECT_STREQ("boolean", ASValue(false)._typeof());
    EXPECT_STREQ("number", ASValue(1)._typeof());
    EXPECT_STREQ("string", ASValue("x")._typeof());
    EXPECT_STREQ("null", ASValue(nullptr)._typeof());
    ASValue object(new ASObject(nullptr));
    EXPECT_STREQ("object", object._typeof());
    ASValue function;
    function.setASCppFunction(&ASObject::init);
    EXPECT_STREQ("function", function._typeof());
    // A tag outside the kinds gives a text, never a null pointer.
    const ASValue odd = withTag(7);
    ASSERT_NE(nullptr, odd._typeof());
    EXPECT_STREQ("undefined", odd._typeof());
    EXPECT_FALSE(odd.toBool());
    // The odd tag behaves as undefined for the type name and the boolean, but not here: it
    // converts to 0, while a real undefined converts to NaN.
    EXPECT_EQ(0.0, odd.toNumber());
}

TEST(ASValueConversion, StringValueReturnsItsOwnText) {
    ASValue value("mine");
    String out("untouched");
    const String& result = value.toString(out);
    EXPECT_STREQ("mine", result.c_str());
    EXPECT_STREQ("untouched", out.c_str());
    // Equal addresses show that both overloads hand out the value's own string and not a copy. The
    // reference is therefore tied to the value: it must not be used after the value is destroyed
    // or given other contents.
    EXPECT_EQ(&value.toString(), &result);
}

// One value of each kind, compared both ways. The matrix is not symmetric: the left
// operand decides the conversion.
TEST(ASValueEquality, MatrixOverEveryKind) {
    ASObject* target = new ASObject(nullptr);
    // Keeps a reference to the target for the whole test, so its life does not depend on what the
    // bound property does with it.
    ASValue holder(target);
    ASValue getter;
    getter.setASCppFunction(&countingGetter);
    ASValue bound(new ASProperty(getter, ASValue()));
    bound.setPropertyTarget(target);  // its getter answers 2

    // Declared before the values made from it. Locals are destroyed in reverse order, so the cache
    // outlives the shared string value and its copy in the array.
    PermanentStringCache cache;
    ASValue shared(*cache.get(String("2")));
    ASObject* other = new ASObject(nullptr);

    const char* names[] = {"undefined", "true", "2", "'2'", "shared '2'", "object", "null", "property(2)"};
    // The last entry is only a placeholder. Copying the bound property into the array would run
    // its getter and store the number 2, so the loop puts the property itself in at index 7.
    const ASValue values[] = {ASValue(), ASValue(true), ASValue(2), ASValue("2"), shared, ASValue(other),
                              ASValue(nullptr), ASValue()};
    // Without the shared kind, the fourth and fifth rows would both test an owned string and the
    // matrix would miss a kind unnoticed.
    ASSERT_EQ(ASValue::SHARED_STRING, shared.getType());
    const int count = 8;
    // expected[left][right]
    const bool expected[count][count] = {
        //        U      T      2      '2'    s'2'   obj    null   prop
        /* U */ {true, false, false, false, false, false, true, false},
        /* T */ {false, true, true, false, false, false, false, false},
        /* 2 */ {false, false, true, true, true, false, false, false},
        /*'2'*/ {false, false, true, true, true, false, false, false},
        /*s2 */ {false, false, true, true, true, false, false, false},
        /*obj*/ {false, false, false, false, false, true, false, false},
        /*nul*/ {true, false, false, false, false, false, true, false},
        /*prp*/ {false, false, true, true, true, false, false, false},
    };
    for (int l = 0; l < count; ++l) {
        for (int r = 0; r < count; ++r) {
            // Both branches name existing values, so the reference binds without a copy. A copy
            // would resolve the property before the comparison sees it.
            const ASValue& left = l == 7 ? bound : values[l];
            const ASValue& right = r == 7 ? bound : values[r];
            EXPECT_EQ(expected[l][r], left == right) << names[l] << " == " << names[r];
        }
    }
}

TEST(ASValueEquality, EdgeCases) {
    EXPECT_TRUE(ASValue(true) == ASValue(1));
    EXPECT_TRUE(ASValue(1) == ASValue(true));
    // The left boolean converts the right side by the boolean rules, where NaN counts as true.
    EXPECT_TRUE(ASValue(true) == ASValue(std::nan("")));
    EXPECT_FALSE(ASValue(std::nan("")) == ASValue(std::nan("")));
    EXPECT_FALSE(ASValue("abc") == ASValue("ABC"));
    EXPECT_TRUE(ASValue("1") == ASValue(1));
    // Objects are equal by identity only; two separate empty ones differ.
    EXPECT_FALSE(ASValue(new ASObject(nullptr)) == ASValue(new ASObject(nullptr)));
    EXPECT_TRUE(ASValue(nullptr) == ASValue(nullptr));
}

TEST(ASValueFlags, TravelWithAssignmentExceptUndefined) {
    ASValue source(5);
    source.setFlags(ASValue::DONT_ENUM | ASValue::READ_ONLY);
    ASValue target;
    target = source;
    EXPECT_EQ(ASValue::DONT_ENUM | ASValue::READ_ONLY, target.getFlags());
    // Assignment replaces the flags and does not merge them: the two bits set before are gone,
    // since the undefined value on the right carries none.
    target = ASValue();
    EXPECT_EQ(0, target.getFlags());
    target.setFlags(ASValue::DONT_DELETE);
    target.setDouble(3);  // setters keep the flags
    EXPECT_EQ(ASValue::DONT_DELETE, target.getFlags());
}

TEST(ASValueProperty, CopyingBoundRunsGetterOnceUnboundShares) {
    g_getterCalls = 0;
    ASObject* target = new ASObject(nullptr);
    ASValue keep(target);
    ASValue getter;
    getter.setASCppFunction(&countingGetter);
    ASProperty* property = new ASProperty(getter, ASValue());
    ASValue unbound(property);

    // With no target set, a copy has no object to run the getter on, so it shares the ASProperty.
    // The count of 2 below is one reference for each of the two values; creating the property adds
    // none.
    ASValue sharedCopy(unbound);
    EXPECT_EQ(0, g_getterCalls);
    EXPECT_EQ(ASValue::PROPERTY, sharedCopy.getType());
    EXPECT_EQ(property, sharedCopy.toProperty());
    EXPECT_EQ(2, property->getRefCount());

    target->setMemberByName(StringI("p"), unbound);
    ASValue read;
    // Reading the member is what binds the property to its object. The result is written to read
    // without running the getter, so the caller still holds a property and not yet a number.
    ASSERT_TRUE(target->getMemberByName(StringI("p"), &read));
    EXPECT_EQ(target, read.getPropertyTarget());
    EXPECT_EQ(0, g_getterCalls);

    // Copying a bound property gives the getter's result, not another property. Code that has to
    // keep the property must pass such a value by reference, since each copy would call script
    // again.
    ASValue copy(read);
    EXPECT_EQ(1, g_getterCalls);
    EXPECT_EQ(ASValue::NUMBER, copy.getType());
    EXPECT_EQ(2.0, copy.toNumber());
}

TEST(ASValueProperty, NonFunctionSidesAreDropped) {
    ASProperty property(ASValue(3), ASValue("x"));
    EXPECT_EQ(nullptr, property.getGetter());
    EXPECT_EQ(nullptr, property.getSetter());
    // The 7 is a marker: with the number 3 dropped as a getter, get() has nothing to call and must
    // leave the result alone.
    ASValue result(7);
    property.get(ASValue(), &result);
    EXPECT_EQ(7.0, result.toNumber());  // no getter: untouched
}

// Every kind is made, copied across kinds and released: no block may stay behind.
TEST(ASValueOwnership, EveryKindReleasesWhatItHolds) {
    // Starts counting before the scope opens and is read after it closes, so the cache, the values
    // and every temporary are included. The texts below are longer than the inline room so that a
    // missed release shows up as a live block.
    swftest::CountingAllocator counter;
    {
        PermanentStringCache cache;
        const String* permanent = cache.get(String("a permanent name longer than inline"));
        ASString* holder = new ASString("held text that is longer than fourteen bytes");
        ASObject* object = new ASObject(nullptr);
        ASValue getter;
        getter.setASCppFunction(&countingGetter);

        ASValue values[8];
        values[1].setBool(true);
        values[2].setDouble(1.5);
        values[3].setString(holder);
        values[4].setString("an owned text that is longer than inline");
        values[5].setObject(object);
        values[6] = ASValue(new ASProperty(getter, getter));
        // The target is set after the assignment on purpose. While the property is unbound,
        // assigning it shares it; once bound, a copy would resolve it to a number.
        values[6].setPropertyTarget(object);
        values[7].setString(*permanent);
        EXPECT_EQ(ASValue::SHARED_STRING, values[7].getType());

        // Every value assigned over every other, then copied.
        for (int from = 0; from < 8; ++from) {
            for (int to = 0; to < 8; ++to) {
                // A copy of the bound property would arrive as the number 2 and run the getter, so
                // that slot starts from undefined instead.
                ASValue scratch(values[to].getType() == ASValue::PROPERTY ? ASValue() : values[to]);
                scratch = values[from];
                ASValue copy(scratch);
                // The first text makes the copy drop whatever kind it held and take an owned
                // string; the second goes into the record that is already there.
                copy.setString("reused owned string record, long enough");
                copy.setString("and again, reusing the same record");
            }
        }
        EXPECT_EQ(1, holder->getRefCount());  // values[3] and nothing else
        // The count is 1 at this point, so the setter must not release the old reference before
        // taking the new one: the holder would reach zero and be freed while it is being stored.
        values[3].setString(holder);          // the same holder again
        EXPECT_EQ(1, holder->getRefCount());
    }
    EXPECT_EQ(0, counter.live());
}

TEST(ASValueOwnership, OwnedStringRecordIsReused) {
    ASValue value("first text, longer than the inline room");
    // Created after the first text is stored, so only the second setString is counted. Zero
    // allocations then mean that the record and its buffer were both reused.
    swftest::CountingAllocator counter;
    value.setString("second");
    EXPECT_EQ(0, counter.allocations());
    EXPECT_STREQ("second", value.toCStr());
}

TEST(ASValueInstance, PrimitivesMatchTheirConstructorsAndObject) {
    struct Case {
        ASValue value;
        NativeFunction yes;
        NativeFunction no;
    };
    // The table mixes ctor and init because either function stands for its type: 1 is an instance
    // of ASNumber::init, just as true is of ASBoolean::ctor.
    const Case cases[] = {
        {ASValue(true), &ASBoolean::ctor, &ASNumber::ctor},
        {ASValue(1), &ASNumber::init, &ASString::ctor},
        {ASValue("s"), &ASString::init, &ASBoolean::init},
    };
    for (const Case& c : cases) {
        ASValue yes, no, object;
        yes.setASCppFunction(c.yes);
        no.setASCppFunction(c.no);
        object.setASCppFunction(&ASObject::ctor);
        EXPECT_TRUE(c.value.isInstanceOf(yes.toFunction())) << text(c.value);
        EXPECT_FALSE(c.value.isInstanceOf(no.toFunction())) << text(c.value);
        EXPECT_TRUE(c.value.isInstanceOf(object.toFunction())) << text(c.value);
        // A missing constructor answers false and is not dereferenced.
        EXPECT_FALSE(c.value.isInstanceOf(nullptr));
    }
    EXPECT_FALSE(ASValue().isInstanceOf(nullptr));
}

TEST(ASValueWide, WideTextBecomesUtf8) {
    // The three characters take one, two and three bytes in UTF-8: 61, then c3 a9, then e4 b8 ad.
    const ASValue value(L"a\u00e9\u4e2d");
    EXPECT_STREQ("a\xc3\xa9\xe4\xb8\xad", value.toCStr());
}
