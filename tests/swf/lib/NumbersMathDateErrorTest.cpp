// The natives of numbers and booleans, the global functions, Math, Date and Error, each
// reached where scripts find it: the method tables of the primitive values, the members
// of _global, the members of the Math object and of Date objects, the top-level class.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "swf/core/ASEnvironment.h"
#include "swf/core/CallMethod.h"
#include "swf/core/Timer.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASError.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASClassManager.h"
#include "tests/swf/lib/NativeCalls.h"

using namespace swf;
using swftest::callMember;
using swftest::text;

namespace {

// Each test gets a fresh fixture, so what one test changes on its player, such as switching it to
// ActionScript 3, is not seen by the next. The two helpers supply receivers for callMember.
class LanguageNatives : public swftest::PlayerFixture {
protected:
    ASValue global() { return ASValue(player()->getGlobal()); }
    ASValue math() { return swftest::get(player()->getGlobal(), "math"); }
};

}  // namespace

TEST_F(LanguageNatives, NumbersBooleansAndTheGlobalConversions) {
    // The receiver decides where the method is found: a number or boolean looks in its own method
    // table, while the rows with g look in _global. The arguments stand in call order, as
    // callMember does the reversing. Results are compared as text, so that "NaN", "undefined" and
    // the empty text can share one table with the numbers.
    struct Case {
        const char* what;
        ASValue receiver;
        const char* method;
        std::vector<ASValue> args;
        const char* result;
    };
    const ASValue g = global();
    // Digits above 9 are upper-case letters and the sign is kept in front: 255 is 15 * 16 + 15,
    // hence "FF", and -255 gives "-FF". Base 36 is the largest accepted, its last digit being "Z"
    // for 35; the radixes just outside the range, 1 and 37, give the empty text.
    const Case cases[] = {
        {"255 in hex", ASValue(255), "toString", {ASValue(16)}, "FF"},
        {"-255 in hex", ASValue(-255), "toString", {ASValue(16)}, "-FF"},
        {"5 in binary", ASValue(5), "toString", {ASValue(2)}, "101"},
        {"35 in base 36", ASValue(35), "toString", {ASValue(36)}, "Z"},
        {"radix 1", ASValue(35), "toString", {ASValue(1)}, ""},
        {"radix 37", ASValue(35), "toString", {ASValue(37)}, ""},
        {"fractions dropped", ASValue(255.9), "toString", {ASValue(16)}, "FF"},
        {"0 in hex", ASValue(0), "toString", {ASValue(16)}, "0"},
        {"no radix", ASValue(0.1), "toString", {}, "0.1"},
        {"NaN", ASValue(std::nan("")), "toString", {}, "NaN"},
        {"number valueOf", ASValue(3), "valueOf", {}, "undefined"},
        {"boolean toString", ASValue(true), "toString", {}, "true"},
        {"boolean valueOf", ASValue(false), "valueOf", {}, "undefined"},
        {"parseInt", g, "parseInt", {ASValue("42")}, "42"},
        {"parseInt of a fraction", g, "parseInt", {ASValue("4.2")}, "NaN"},
        {"parseInt of nothing", g, "parseInt", {}, "NaN"},
        {"parseFloat", g, "parseFloat", {ASValue("3.5")}, "3.5"},
        {"parseFloat skips leading space", g, "parseFloat", {ASValue(" 3.5")}, "3.5"},
        {"parseFloat of a partial number", g, "parseFloat", {ASValue("3.5px")}, "NaN"},
        {"parseFloat of a number, which holds no text", g, "parseFloat", {ASValue(3.5)}, "NaN"},
        {"isNaN()", g, "isNaN", {}, "true"},
        {"isNaN(1)", g, "isNaN", {ASValue(1)}, "false"},
        {"isNaN of a word", g, "isNaN", {ASValue("abc")}, "true"},
        {"Number()", g, "Number", {}, "0"},
        {"Number of a word", g, "Number", {ASValue("x")}, "NaN"},
        {"Boolean of the empty text", g, "Boolean", {ASValue("")}, "false"},
        {"getVersion", g, "getVersion", {}, "UNKNOWN"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.result, text(callMember(player(), row.receiver, row.method, row.args)));
    }
    // Clearing first leaves only the message of the next call in the host's lines. The radix is
    // reported and then ignored: "42" stays 42, where base 16 would make it 66.
    m_host.clearLines();
    EXPECT_EQ("42", text(callMember(player(), g, "parseInt", {ASValue("42"), ASValue(16)})));
    EXPECT_EQ((std::vector<std::string>{"parseInt: radix is not yet supported\n"}), m_host.texts());
}

TEST_F(LanguageNatives, MathUnderItsLowerCaseNames) {
    const ASValue m = math();
    ASSERT_NE(nullptr, m.toObject());
    const double nan = std::nan("");
    struct Case {
        const char* method;
        std::vector<ASValue> args;
        double result;
    };
    // Halves round upwards, as floor(x + 0.5) does: -2.5 becomes -2, while -0.6 becomes -1. With
    // NaN the order of the arguments matters: a comparison with NaN is false and the second
    // argument is the result, so max(NaN, 1) is 1 but max(1, NaN) is NaN. Arguments after the
    // second are ignored, which is why max(3, 7, 9) is 7.
    const Case cases[] = {
        {"round", {ASValue(2.5)}, 3},    {"round", {ASValue(-2.5)}, -2},         {"round", {ASValue(-0.6)}, -1},
        {"max", {ASValue(nan), ASValue(1)}, 1}, {"max", {ASValue(1), ASValue(nan)}, nan},
        {"min", {ASValue(nan), ASValue(1)}, 1}, {"max", {ASValue(3), ASValue(7), ASValue(9)}, 7},
        {"max", {}, nan},                 {"sqrt", {}, nan},                     {"abs", {ASValue(-2)}, 2},
        {"atan2", {ASValue(1), ASValue(0)}, std::atan2(1.0, 0.0)},                {"pow", {ASValue(2), ASValue(10)}, 1024},
        {"floor", {ASValue(-1.5)}, -2},  {"ceil", {ASValue(-1.5)}, -1},
    };
    for (const Case& row : cases) {
        const double got = callMember(player(), m, row.method, row.args).toNumber();
        // NaN compares unequal even to itself, so an expected NaN needs its own check.
        if (std::isnan(row.result))
            EXPECT_TRUE(std::isnan(got)) << row.method;
        else
            EXPECT_DOUBLE_EQ(row.result, got) << row.method;
    }
    // The values are not predictable, so only the range is checked over many draws; 1 itself is
    // accepted.
    for (int i = 0; i < 1000; ++i) {
        const double r = callMember(player(), m, "random").toNumber();
        ASSERT_TRUE(r >= 0 && r <= 1) << r;
    }
    // Constants by their lower-case names, found whatever the case; nothing is listed.
    EXPECT_DOUBLE_EQ(3.141592653589793, swftest::get(m.toObject(), "pi").toNumber());
    EXPECT_DOUBLE_EQ(3.141592653589793, swftest::get(m.toObject(), "PI").toNumber());
    EXPECT_DOUBLE_EQ(1.4142135623730951, swftest::get(m.toObject(), "SQRT2").toNumber());
    EXPECT_TRUE(swftest::enumerated(m.toObject()).empty());
    // Both spellings must lead to the very same object, not to two equal ones.
    EXPECT_EQ(m.toObject(), swftest::get(player()->getGlobal(), "Math").toObject());
}

TEST_F(LanguageNatives, DatesReadTheirOneInstantInTheLocalZone) {
    // 2021-03-04 05:06:07 UTC, a Thursday.
    timer::setTimeSource([](int64_t* seconds, int32_t* microseconds) {
        *seconds = 1614834367;
        *microseconds = 999999;
    });
    // The value is copied because later setenv calls may invalidate the pointer from getenv. The
    // pointer itself then serves only to tell an unset TZ from an empty one.
    const char* savedZone = std::getenv("TZ");
    const std::string saved = savedZone ? savedZone : "";
    struct Zone {
        const char* tz;
        const char* fields;  // date day year hours minutes seconds month year-1900
    };
    // The sign in TZ counts westwards: "JST-9" is nine hours ahead of UTC, so 5 o'clock becomes
    // 14, and "XST+6" is six hours behind, so it becomes 23 on the day before, Wednesday the 3rd.
    // Months count from 0, so March is 2.
    const Zone zones[] = {{"UTC0", "4 4 2021 5 6 7 2 121"}, {"JST-9", "4 4 2021 14 6 7 2 121"},
                          {"XST+6", "3 3 2021 23 6 7 2 121"}};
    for (const Zone& zone : zones) {
        // The zone is in force before the date is made and read; tzset makes the C library take
        // over the changed variable.
        setenv("TZ", zone.tz, 1);
        tzset();
        const ASValue date = callMember(player(), global(), "Date");
        ASSERT_TRUE(date.toObject() && date.toObject()->is(AS_DATE));
        std::string fields;
        for (const char* getter :
             {"getDate", "getDay", "getFullYear", "getHours", "getMinutes", "getSeconds", "getMonth", "getYear"}) {
            if (!fields.empty()) fields += " ";
            fields += text(callMember(player(), date, getter));
        }
        EXPECT_EQ(zone.fields, fields) << zone.tz;
        // The instant is the same in every zone and holds whole seconds: the source's 999999
        // microseconds are dropped, not rounded up or kept as 999 milliseconds.
        EXPECT_EQ(1614834367000.0, callMember(player(), date, "getTime").toNumber());
        EXPECT_EQ(0, callMember(player(), date, "getMilliseconds").toNumber());
        // The getters are the Date's own members, hidden from for-in.
        EXPECT_TRUE(swftest::enumerated(date.toObject()).empty());
    }
    if (savedZone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    timer::setTimeSource(nullptr);

    // Arguments are not supported: logged, and the date still holds the current time.
    m_host.clearLines();
    const ASValue later = callMember(player(), global(), "Date", {ASValue(2020), ASValue(1), ASValue(1)});
    EXPECT_EQ((std::vector<std::string>{"Additional parameters are not supported yet\n"}), m_host.texts());
    // The current time is not known here, but a date of whole seconds must be a multiple of 1000
    // milliseconds.
    EXPECT_EQ(0, std::fmod(callMember(player(), later, "getTime").toNumber(), 1000.0));
    // A getter on an object that is no Date leaves the result.
    ASValue getter;
    later.getMember(String("getYear"), &getter);
    EXPECT_TRUE(call_method(getter, nullptr, ASValue(new ASObject(player())), 0, 0, "getYear").isUndefined());
}

TEST_F(LanguageNatives, ErrorsOfTheTopLevelClass) {
    player()->setAS3(true);
    ASClass* cls = player()->getAS3Engine().findClass(String(), String("Error"), true);
    ASSERT_NE(nullptr, cls);
    // Makes an error in two steps: the engine creates the object, then the class is called like a
    // function with that object as "this" to pass the arguments. They are pushed last to first,
    // which leaves the first one at the top index handed to the call.
    auto make = [&](std::vector<ASValue> args) {
        smart_ptr<ASObject> error = player()->getAS3Engine().createObject(String(), String("Error"));
        // ASSERT_TRUE cannot stand here, since it returns without a value and this lambda returns
        // the error.
        EXPECT_TRUE(error && error->is(AS_ERROR));
        ASEnvironment env(player(), 8);
        for (auto it = args.rbegin(); it != args.rend(); ++it) env.push(*it);
        call_method(ASValue(static_cast<ASObject*>(cls)), &env, ASValue(error.get_ptr()), static_cast<int>(args.size()),
                    env.getTopIndex(), "Error");
        return error;
    };
    // The temporary pointer keeps the error alive until the comparison is done, so the text from
    // toString can be used directly.
    EXPECT_STREQ("[Error] disk full", make({ASValue("disk full")})->toString());
    EXPECT_STREQ("[Error] ", make({})->toString());
    EXPECT_STREQ("[Error] ", make({ASValue(42)})->toString());  // a number holds no text
    // A long message must come back whole; a text cut at some shorter length would fail the
    // comparison.
    const std::string longText(600, 'm');
    EXPECT_EQ("[Error] " + longText, std::string(make({ASValue(longText.c_str())})->toString()));

    // "message" reads the constructor's message whatever an ordinary member holds.
    smart_ptr<ASObject> error = make({ASValue("first")});
    error->setMemberByName(StringI("message"), ASValue("second"));
    EXPECT_EQ("first", text(swftest::get(error.get_ptr(), "message")));
}
