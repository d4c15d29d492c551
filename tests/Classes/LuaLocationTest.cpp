/*
 * Checks the LocationManager Lua module from start to stop, with position reports sent through the
 * native function that Java calls. Each test needs a running JVM, since start and stop are counted
 * on the Java side. One script function is registered at a time, and reports reach it only between
 * start and stop.
 */
#include <gtest/gtest.h>
#include <jni.h>

#include "Classes/LuaLocationManager.h"
#include "platform/jni/JniHelper.h"
#include "platform/jni/JvmLauncher.h"
#include "tests/support/LocationHelperCalls.h"
#include "tests/support/ScriptEngineFixture.h"

extern "C" void Java_com_gamecore_platform_LocationHelper_nativeUpdateLocation(JNIEnv*, jclass, jdouble, jdouble,
                                                                                jdouble, jdouble);

namespace {

class LocationModuleTest : public testsupport::ScriptEngineFixture {
protected:
    void SetUp() override {
        // The JVM has to exist before an environment can be fetched from it.
        ASSERT_NE(engine::JvmLauncher::shared(), nullptr);
        env = engine::JniHelper::getEnv();
        ScriptEngineFixture::SetUp();
    }
    void TearDown() override {
        // Registrations are dropped while the Lua state still exists, and one left by a failed
        // test cannot reach the next.
        LocationManager_stopAll();
        ScriptEngineFixture::TearDown();
    }
    void update(double lon, double lat, double accuracy, double time) {
        Java_com_gamecore_platform_LocationHelper_nativeUpdateLocation(env, nullptr, lon, lat, accuracy, time);
    }
    JNIEnv* env = nullptr;
};

}  // namespace

TEST_F(LocationModuleTest, StartDeliversStopEndsAndMisuseRaises) {
    EXPECT_EQ(run("LocationManager.stop()"), "location manager is not start");
    ASSERT_EQ(run("got = {} r = select('#', LocationManager.start(function(loc)\n"
                  "  kept = loc\n"
                  "  got[#got + 1] = loc.longitude .. ',' .. loc.latitude .. ',' .. loc.horizontalAccuracy .. ',' .. loc.timestamp\n"
                  "end))"),
              "");
    // start returns one value to the script.
    EXPECT_EQ(eval("r"), "1");
    EXPECT_EQ(testsupport::locationHelperCount("getStartCount"), 1);
    update(1.5, -2.25, 30, 1234.5);
    EXPECT_EQ(eval("table.concat(got, ';')"), "1.5,-2.25,30,1234.5");

    EXPECT_NE(run("LocationManager.start(function() second = true end)").find(": location manager is started"),
              std::string::npos);
    update(3, 4, 5, 6);
    EXPECT_EQ(eval("table.concat(got, ';')"), "1.5,-2.25,30,1234.5;3,4,5,6");  // the first function kept
    EXPECT_EQ(eval("second"), "nil");
    // kept is overwritten by each report, so it now holds the second record. It is read after the
    // callback has returned, when a borrowed record would no longer be valid.
    EXPECT_EQ(eval("kept.longitude"), "3");  // Lua owns the record it was given

    ASSERT_EQ(run("LocationManager.stop()"), "");
    EXPECT_EQ(testsupport::locationHelperCount("getStopCount"), 1);
    // A report that arrives after stop is dropped without an error, so the count stays at two.
    update(7, 8, 9, 10);
    EXPECT_EQ(eval("#got"), "2");
    EXPECT_NE(run("LocationManager.start(1)").find("bad argument #1"), std::string::npos);
}
