// The analytics tracker through the real JVM and its Java stand-in.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>

#include "Classes/TrackerManager.h"
#include "platform/jni/JvmLauncher.h"
#include "platform/tolua/tolua++.h"
#include "tests/support/JavaStaticCalls.h"
#include "tests/support/ScriptEngineFixture.h"

using ::testing::HasSubstr;

namespace {

// Calls the tracker from Lua and reads back, through static getters of a Java class, what arrived
// on the Java side. The fixture first makes sure a JVM exists, then opens the script engine and
// stores the tracker in a global that the snippets use. The Java counters are static and outlive a
// single test, so the tests compare them with a value read just before the call.
const char* const kJava = "com/gamecore/plugin/AppsFlyerTracking";

int calls(const char* getter) { return testsupport::javaStaticInt(kJava, getter); }

class TrackerManagerTest : public testsupport::ScriptEngineFixture {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, which could not read any Java counter without
        // a JVM.
        ASSERT_NE(engine::JvmLauncher::shared(), nullptr);
        ScriptEngineFixture::SetUp();
        ASSERT_EQ(run("tracker = TrackerManager:getInstance()"), "");
    }
};

TEST_F(TrackerManagerTest, OneInstanceAndNoCallForARegistration) {
    EXPECT_EQ(eval("rawequal(tracker, TrackerManager:getInstance()) and tolua.type(tracker)"), "TrackerManager");
    lua_getglobal(L, "tracker");
    // The userdata must wrap the same pointer that C++ gets, not merely an equal object.
    EXPECT_EQ(tolua_tousertype(L, -1, nullptr), static_cast<void*>(TrackerManager::getInstance()));
    lua_pop(L, 1);

    int before[] = {calls("getNewbieguideCalls"), calls("getRevenueCalls"), calls("getPurchaseTimesCalls")};
    // The registration call succeeds in Lua yet leaves all three counters as they were. The guide
    // call further down shows that a counter does move when Java is reached.
    ASSERT_EQ(run("tracker:TrackRegistration()"), "");
    EXPECT_EQ(calls("getNewbieguideCalls"), before[0]);
    EXPECT_EQ(calls("getRevenueCalls"), before[1]);
    EXPECT_EQ(calls("getPurchaseTimesCalls"), before[2]);

    ASSERT_EQ(run("tracker:TrackNewbieguide()"), "");
    EXPECT_EQ(calls("getNewbieguideCalls"), before[0] + 1);
}

TEST_F(TrackerManagerTest, ArgumentsArriveAsTheJavaParameterTypes) {
    struct Count {
        const char* argument;
        int passed;
    } counts[] = {{"3.9", 3}, {"0", 0}, {"-2", 0}, {"0/0", 0}, {"1e12", INT_MAX}, {"2147483647", INT_MAX}};
    for (const Count& c : counts) {
        int before = calls("getPurchaseTimesCalls");
        ASSERT_EQ(run(std::string("tracker:TrackPurchaseTimes(") + c.argument + ")"), "") << c.argument;
        EXPECT_EQ(calls("getPurchaseTimesCalls"), before + 1) << c.argument;
        EXPECT_EQ(calls("getLastPurchaseTimes"), c.passed) << c.argument;
    }

    struct Amount {
        const char* argument;
        float passed;
    } amounts[] = {{"1.5", 1.5f}, {"-0.25", -0.25f}, {"1e300", FLT_MAX}, {"-1e300", -FLT_MAX}};
    for (const Amount& a : amounts) {
        int before = calls("getRevenueCalls");
        ASSERT_EQ(run(std::string("tracker:TrackRevenue(") + a.argument + ")"), "") << a.argument;
        EXPECT_EQ(calls("getRevenueCalls"), before + 1) << a.argument;
        EXPECT_EQ(testsupport::javaStaticFloat(kJava, "getLastRevenue"), a.passed) << a.argument;
    }
}

TEST_F(TrackerManagerTest, ArgumentErrorsNameTheFunction) {
    struct Case {
        const char* call;
        const char* function;
    } cases[] = {
        {"tracker:TrackRevenue('much')", "TrackRevenue"},
        {"tracker:TrackRevenue()", "TrackRevenue"},
        {"tracker:TrackPurchaseTimes(1, 2)", "TrackPurchaseTimes"},
        {"tracker:TrackNewbieguide(1)", "TrackNewbieguide"},
        {"TrackerManager.TrackRegistration(1)", "TrackRegistration"},
        {"TrackerManager.getInstance(tracker)", "getInstance"},
    };
    // The calls written with a dot choose self by hand: a number in place of the tracker, and an
    // instance where the class itself is expected.
    for (const Case& c : cases)
        EXPECT_THAT(run(c.call), HasSubstr(std::string("error in function '") + c.function + "'.")) << c.call;
}

}  // namespace
