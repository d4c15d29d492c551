// Start-up the way the shell drives it: the load hook with a real Java VM, then the
// renderer's init entry, which creates the application, the resource store and the
// script engine and runs "preload/main" from a packed package.

#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <vector>

#include "Classes/FileUtilsPackage.h"
#include "platform/engine/GLView.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/jni/JniHelper.h"
#include "platform/jni/JvmLauncher.h"
#include "platform/script/LuaEngine.h"
#include "tests/Classes/LogRecorder.h"
#include "tests/support/Files.h"
#include "tests/support/package/TestPackage.h"
#include "zun/src/DriverAndroid.h"

extern "C" {
jint JNI_OnLoad(JavaVM* vm, void* reserved);
void Java_com_gamecore_shell_GameRenderer_nativeInit(JNIEnv*, jclass, jint, jint);
void Java_com_gamecore_shell_GameRenderer_nativeOnPause(JNIEnv*, jclass);
void Java_com_gamecore_shell_GameRenderer_nativeOnResume(JNIEnv*, jclass);
jint Java_com_gamecore_shell_GameRenderer_nativeRunLuaString(JNIEnv*, jclass, jstring);
}

namespace {

const char* kMain =
    "order = {'main'}\n"
    "mainSource = debug.getinfo(1, 'S').source\n"
    "require 'ui.menu'\n"
    "order[#order + 1] = 'main done'\n"
    "function applicationDidEnterBackground() print('script: background') end\n"
    "function applicationWillEnterForeground() print('script: foreground') end\n";
const char* kMenu =
    "order[#order + 1] = 'menu'\n"
    "menuSource = debug.getinfo(1, 'S').source\n";

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        JavaVM* vm = engine::JvmLauncher::shared();
        ASSERT_NE(vm, nullptr);
        env = engine::JniHelper::getEnv();
        ASSERT_EQ(JNI_OnLoad(vm, nullptr), 0x00010004);
    }

    void init() { Java_com_gamecore_shell_GameRenderer_nativeInit(env, nullptr, 960, 640); }

    // A global of the script state as a string ("nil" when absent).
    std::string global(const std::string& expression) {
        std::string code = "__probe = tostring(" + expression + ")";
        jstring text = env->NewStringUTF(code.c_str());
        Java_com_gamecore_shell_GameRenderer_nativeRunLuaString(env, nullptr, text);
        env->DeleteLocalRef(text);
        lua_State* L = engine::LuaEngine::currentEngine()->getLuaState();
        lua_getglobal(L, "__probe");
        std::string value = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_settop(L, 0);
        return value;
    }

    JNIEnv* env = nullptr;
    testsupport::TestPackage pkg;
};

int countOf(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

}  // namespace

TEST_F(StartupTest, RunsTheEntryScriptThenRecoversTheContextAndHandlesPauseAndResume) {
    pkg.add("preload/main.lua", kMain);
    pkg.add("ui/menu.lua", "-- shipped menu\n");
    pkg.buildApk();
    pkg.clearSources();  // an update in the writable directory replaces the menu
    pkg.add("preload/main.lua", kMain);
    pkg.add("ui/menu.lua", kMenu);
    pkg.buildWritable();
    pkg.install();

    LogRecorder log;
    init();
    EXPECT_EQ(global("table.concat(order, ',')"), "main,menu,main done");
    EXPECT_EQ(global("mainSource"), "@preload/main.lua");
    EXPECT_EQ(global("menuSource"), "@ui/menu.lua");

    // A lost GL context: the second init rebuilds GL state, runs no script and tells the
    // renderer once.
    int foregroundPosts = 0;
    struct Observer : engine::Ref {} observer;  // the centre never retains it
    engine::NotificationCenter::getInstance()->addObserver(
        &observer, "event_come_to_foreground", [&](engine::Ref*) { ++foregroundPosts; });
    std::vector<std::string> order;
    engine::NotificationCenter::getInstance()->addObserver(
        &observer, "event_come_to_background", [&](engine::Ref*) { order.push_back("posted background"); });
    ASSERT_TRUE(engine::GLView::sharedView()->recreateContext());
    init();
    EXPECT_EQ(foregroundPosts, 1);
    EXPECT_EQ(global("table.concat(order, ',')"), "main,menu,main done");  // nothing ran again

    int id = engine::addLogListener([&](const std::string& line) {
        if (line == "[LUA-print] script: background") order.push_back("script background");
    });
    Java_com_gamecore_shell_GameRenderer_nativeOnPause(env, nullptr);
    Java_com_gamecore_shell_GameRenderer_nativeOnResume(env, nullptr);
    engine::removeLogListener(id);
    EXPECT_EQ(order, (std::vector<std::string>{"script background", "posted background"}));
    EXPECT_EQ(countOf(log.lines, "[LUA-print] script: foreground"), 1);
    engine::NotificationCenter::getInstance()->removeAllObservers(&observer);
}

TEST_F(StartupTest, TheLoadHookHandsTheVmToTheAudioEngine) {
    JavaVM* vm = engine::JvmLauncher::shared();
    ZunSetJavaVM(nullptr);
    ASSERT_EQ(JNI_OnLoad(vm, nullptr), 0x00010004);
    EXPECT_EQ(zun::DriverAndroid::s_javaVM, vm);
    EXPECT_EQ(engine::JniHelper::getJavaVM(), vm);
}

TEST_F(StartupTest, ACompileErrorNamesTheModuleAndTheFile) {
    pkg.add("preload/main.lua", "require 'ui.broken'\n");
    pkg.add("ui/broken.lua", "local x = = 1\n");
    pkg.buildApk();
    pkg.install();
    LogRecorder log;
    init();
    bool found = false;
    for (const std::string& line : log.lines)
        if (line.find("error loading module ui.broken from file ui/broken.lua :\n\t") != std::string::npos) found = true;
    EXPECT_TRUE(found);
}

TEST_F(StartupTest, AMissingModuleIsLoggedAndRequireFailsWithLuasMessage) {
    pkg.add("preload/main.lua", "ok, message = pcall(require, 'ui.nothere')\n");
    pkg.buildApk();
    pkg.install();
    LogRecorder log;
    init();
    EXPECT_TRUE(log.contains("can not get file data of ui/nothere.lua"));
    EXPECT_EQ(global("ok"), "false");
    EXPECT_NE(global("message").find("module 'ui.nothere' not found"), std::string::npos);
}

TEST_F(StartupTest, ATamperedDownloadedScriptIsRefused) {
    pkg.add("preload/main.lua", "ok = pcall(require, 'ui.menu')\n");
    pkg.add("ui/menu.lua", "hacked = false\n");
    pkg.buildApk();
    pkg.buildWritable();
    // The downloaded copy is changed after the manifest was written.
    std::string storage = pkg.filesDir() + "/" + pkg.md5Of("ui/menu.lua");
    std::string tampered = "hacked = true\n";
    FileUtilsPackage::encryptXor(&tampered[0], tampered.size());
    testsupport::writeFile(storage, tampered);
    pkg.install();
    LogRecorder log;
    init();
    EXPECT_EQ(global("ok"), "false");
    EXPECT_EQ(global("hacked"), "nil");
    EXPECT_TRUE(log.contains("refused ui/menu.lua: its content does not match the manifest md5"));
}
