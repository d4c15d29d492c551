// Start-up the way the shell drives it: the load hook with a real Java VM, then the
// renderer's init entry, which creates the application, the resource store and the
// script engine and runs "preload/main" from a packed package.

#include <gtest/gtest.h>
#include <jni.h>

#include <unistd.h>

#include <algorithm>
#include <lua.hpp>
#include <string>
#include <vector>

#include "Classes/FileUtilsPackage.h"
#include "platform/engine/GLView.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Platform.h"
#include "platform/jni/JniHelper.h"
#include "platform/jni/JvmLauncher.h"
#include "platform/script/LuaEngine.h"
#include "swf/core/Library.h"
#include "swf/core/LibraryServices.h"
#include "swf/core/PlayerContext.h"
#include "swf/host/CTextureManager.h"
#include "swf/render/BitmapGlyphProvider.h"
#include "swf/render/GlyphProvider.h"
#include "swf/render/RenderHandlerGles2.h"
#include "tests/Classes/LoadedLibraryFixture.h"
#include "tests/Classes/LogRecorder.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tests/support/package/TestPackage.h"
#include "zun/src/DriverAndroid.h"

extern "C" {
void Java_com_gamecore_shell_GameRenderer_nativeInit(JNIEnv*, jclass, jint, jint);
void Java_com_gamecore_shell_GameRenderer_nativeOnPause(JNIEnv*, jclass);
void Java_com_gamecore_shell_GameRenderer_nativeOnResume(JNIEnv*, jclass);
jint Java_com_gamecore_shell_GameRenderer_nativeRunLuaString(JNIEnv*, jclass, jstring);
void Java_com_gamecore_shell_GameRenderer_nativeExit(JNIEnv*, jclass);
}

namespace {

// Each step adds to order, so the final text shows that the required menu ran in the middle of
// main. The two source variables record the chunk names under which the files were loaded.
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

class StartupTest : public LoadedLibraryFixture {
protected:
    // Stands in for the renderer's call when a surface is created; a second call in the same
    // process is the case of a lost GL context.
    void init() { Java_com_gamecore_shell_GameRenderer_nativeInit(env, nullptr, 960, 640); }

    // A global of the script state as a string ("nil" when absent).
    std::string global(const std::string& expression) {
        // The expression runs through the same native entry the shell uses, and its value is left
        // in a global that is then read straight from the Lua state. tostring turns an absent
        // value into "nil".
        std::string code = "__probe = tostring(" + expression + ")";
        jstring text = env->NewStringUTF(code.c_str());
        Java_com_gamecore_shell_GameRenderer_nativeRunLuaString(env, nullptr, text);
        env->DeleteLocalRef(text);
        lua_State* L = engine::LuaEngine::currentEngine()->getLuaState();
        lua_getglobal(L, "__probe");
        std::string value = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        // Empties the stack so that repeated probes do not pile up values on it.
        lua_settop(L, 0);
        return value;
    }
};

// Compiles in a separate state, so the engine's state is not touched. lua_dump hands over the
// bytes in pieces, and returning 0 from the writer tells it to go on. Source that does not compile
// gives an empty string.
std::string compiledChunk(const char* source) {
    lua_State* L = luaL_newstate();
    std::string out;
    if (luaL_loadstring(L, source) == LUA_OK)
        lua_dump(L, [](lua_State*, const void* p, size_t n, void* sink) {
            static_cast<std::string*>(sink)->append(static_cast<const char*>(p), n);
            return 0;
        }, &out);
    lua_close(L);
    return out;
}

int countOf(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

}  // namespace

TEST_F(StartupTest, RunsTheEntryScriptThenRecoversTheContextAndHandlesPauseAndResume) {
    pkg.add("preload/main.lua", kMain);
    pkg.add("ui/menu.lua", "-- shipped menu\n");
    pkg.buildApk();
    // Without this the writable build would contain the shipped menu as well. From here on the
    // sources describe only the update.
    pkg.clearSources();  // an update in the writable directory replaces the menu
    pkg.add("preload/main.lua", kMain);
    pkg.add("ui/menu.lua", kMenu);
    pkg.buildWritable();
    pkg.install();

    LogRecorder log;
    init();
    // "menu" can only come from the updated file, since the shipped one holds nothing but a
    // comment.
    EXPECT_EQ(global("table.concat(order, ',')"), "main,menu,main done");
    EXPECT_EQ(global("mainSource"), "@preload/main.lua");
    EXPECT_EQ(global("menuSource"), "@ui/menu.lua");

    // A lost GL context: the second init rebuilds GL state, runs no script and tells the
    // renderer once.
    int foregroundPosts = 0;
    struct Observer : engine::Ref {} observer;  // the centre never retains it
    // The observers are added after the first init, so the count covers only what the second init
    // posts.
    engine::NotificationCenter::getInstance()->addObserver(
        &observer, "event_come_to_foreground", [&](engine::Ref*) { ++foregroundPosts; });
    std::vector<std::string> order;
    engine::NotificationCenter::getInstance()->addObserver(
        &observer, "event_come_to_background", [&](engine::Ref*) { order.push_back("posted background"); });
    ASSERT_TRUE(engine::GLView::sharedView()->recreateContext());
    init();
    EXPECT_EQ(foregroundPosts, 1);
    EXPECT_EQ(global("table.concat(order, ',')"), "main,menu,main done");  // nothing ran again

    // The listener and the background observer append to the same vector, which makes the order of
    // the script's function and the notification visible.
    int id = engine::addLogListener([&](const std::string& line) {
        if (line == "[LUA-print] script: background") order.push_back("script background");
    });
    Java_com_gamecore_shell_GameRenderer_nativeOnPause(env, nullptr);
    Java_com_gamecore_shell_GameRenderer_nativeOnResume(env, nullptr);
    engine::removeLogListener(id);
    // On pause the script is told first and the notification follows.
    EXPECT_EQ(order, (std::vector<std::string>{"script background", "posted background"}));
    // One line in the whole log means that only the resume called the script's function; the
    // second init posted its notification without doing so.
    EXPECT_EQ(countOf(log.lines, "[LUA-print] script: foreground"), 1);
    // The observer and the captured variables are locals, so the registrations must be gone before
    // the test returns.
    engine::NotificationCenter::getInstance()->removeAllObservers(&observer);
}

TEST_F(StartupTest, TheLogRingReachesQmfLogInTheBackgroundAndAtExit) {
    pkg.add("preload/main.lua", "print('started')\n"
                                "function applicationDidEnterBackground() print('going to the background') end\n");
    pkg.buildApk();
    pkg.install();
    init();
    std::string log = pkg.filesDir() + "/qmf.log";
    // The file is read right after the pause, so the lines must be written by the time this call
    // returns, including the one printed by the script's own background function.
    Java_com_gamecore_shell_GameRenderer_nativeOnPause(env, nullptr);
    std::string written = testsupport::readText(log);
    EXPECT_NE(written.find("[LUA-print] started\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("[LUA-print] going to the background\r\n"), std::string::npos) << written;
    Java_com_gamecore_shell_GameRenderer_nativeOnResume(env, nullptr);
    // Used for the print alone, and the result is ignored. The line is printed after the pause has
    // written the log, so the exit has to bring it into the file.
    global("print('the last words')");
    Java_com_gamecore_shell_GameRenderer_nativeExit(env, nullptr);
    written = testsupport::readText(log);
    EXPECT_NE(written.find("[LUA-print] the last words\r\n"), std::string::npos) << written;
}

TEST_F(StartupTest, TheApplicationInstallsTheFlashPlayersGles2BackEnd) {
    pkg.add("preload/main.lua", "-- nothing\n");
    pkg.buildApk();
    pkg.install();
    // Resets the services to their defaults, so the render handler found afterwards must have been
    // installed by init.
    swf::setLibraryServices(swf::LibraryServices());
    init();
    EXPECT_EQ(swf::getLibraryServices().createRenderHandler, &swf::createRenderHandler);
    // The player's first start then draws through it.
    swf::InitializationParameters params;
    params.m_hostInterface = CTextureManager::sharedManager();
    params.m_glyphTextureWidth = 1024;
    params.m_glyphTextureHeight = 1024;
    // The player creates its renderer through the installed services, so they must be in place
    // before this call.
    swf::initialize(params);
    EXPECT_NE(dynamic_cast<swf::render_handler_gles2*>(swf::getRenderHandler()), nullptr);
    // With both glyph providers: the device glyph atlas and no bitmap-glyph atlas; every
    // font name gets the system font.
    swf::PlayerContext* context = swf::getDefaultContext();
    ASSERT_NE(context->getGlyphProvider(), nullptr);
    ASSERT_NE(context->getBitmapGlyphProvider(), nullptr);
    EXPECT_EQ(context->getGlyphAtlas(), context->getGlyphProvider()->getAtlas());
    // The atlas width is the m_glyphTextureWidth set above.
    EXPECT_EQ(context->getGlyphAtlas()->getWidth(), 1024);
    EXPECT_EQ(context->getBitmapGlyphAtlas(), nullptr);
    swf::face_entity* face = context->getGlyphProvider()->get_face_entity("Arial", false, false);
    ASSERT_NE(face, nullptr);
    EXPECT_STREQ(face->getPath().c_str(), engine::Platform::systemFontPath().c_str());
    // The bitmap provider has no font of this name and answers null, while the device provider
    // falls back to the system font file.
    EXPECT_EQ(context->getBitmapGlyphProvider()->get_font_entity("Arial", false, false), nullptr);
    swf::finalize();
}

TEST_F(StartupTest, TheLoadHookHandsTheVmToTheAudioEngine) {
    JavaVM* vm = engine::JvmLauncher::shared();
    // Clears the audio driver's pointer first; otherwise a value left from an earlier load could
    // make the check below pass.
    ZunSetJavaVM(nullptr);
    // The hook returns the JNI version it needs, here JNI 1.4.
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
    // The log line may have text around the message, so a part of it is searched for. It names the
    // module with a dot and the file with a slash.
    for (const std::string& line : log.lines)
        if (line.find("error loading module ui.broken from file ui/broken.lua :\n\t") != std::string::npos) found = true;
    EXPECT_TRUE(found);
}

TEST_F(StartupTest, AMissingModuleIsLoggedAndRequireFailsWithLuasMessage) {
    // pcall turns the failed require into two globals, so the entry script finishes and both can
    // be read afterwards.
    pkg.add("preload/main.lua", "ok, message = pcall(require, 'ui.nothere')\n");
    pkg.buildApk();
    pkg.install();
    LogRecorder log;
    init();
    EXPECT_TRUE(log.contains("can not get file data of ui/nothere.lua"));
    EXPECT_EQ(global("ok"), "false");
    EXPECT_NE(global("message").find("module 'ui.nothere' not found"), std::string::npos);
}

TEST_F(StartupTest, ATamperedDownloadedScriptIsRefusedAndNothingIsLoadedInItsPlace) {
    // The three copies of the module set hacked to different values: false in the package, true in
    // the changed download and a text in the working directory. The value left at the end tells
    // which one ran, and nil means none did.
    pkg.add("preload/main.lua", "ok, message = pcall(require, 'tampered')\n");
    pkg.add("tampered.lua", "hacked = false\n");
    pkg.buildApk();
    pkg.buildWritable();
    // The downloaded copy is changed after the manifest was written.
    std::string storage = pkg.filesDir() + "/" + pkg.md5Of("tampered.lua");
    std::string tampered = "hacked = true\n";
    // The changed text is encrypted like a regular file, so it decodes properly and is refused for
    // its content alone.
    FileUtilsPackage::encryptXor(&tampered[0], tampered.size());
    testsupport::writeFile(storage, tampered);
    pkg.install();
    // Lua's own searchers would find this one in the working directory.
    testsupport::TempDir workingDir;
    testsupport::writeFile(workingDir.file("tampered.lua"), std::string("hacked = 'from the working directory'\n"));
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    // The working directory belongs to the whole process, so it is switched only around init and
    // restored before the results are checked.
    ASSERT_EQ(chdir(workingDir.path().c_str()), 0);
    LogRecorder log;
    init();
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_EQ(global("ok"), "false");
    // The intact copy in the APK is not used as a substitute either, or this would be false.
    EXPECT_EQ(global("hacked"), "nil");
    EXPECT_NE(global("message").find("module tampered refused: its content does not match the manifest"),
              std::string::npos)
        << global("message");
    EXPECT_TRUE(log.contains("refused tampered.lua: its content does not match the manifest md5"));
}

TEST_F(StartupTest, AMutatedBinaryChunkFromTheWritableDirectoryIsRefusedAndTheShellLivesOn) {
    pkg.add("preload/main.lua", "started = 'apk'\n");
    pkg.buildApk();
    pkg.clearSources();
    // A compiled chunk with its code bytes overwritten: Lua would run it unverified.
    std::string chunk = compiledChunk("started = 'writable' for i = 1, 10 do started = started .. i end");
    // Only the middle third is overwritten: with 300 bytes, those from 100 to 199. The header at
    // the start stays intact, so Lua still recognises a binary chunk.
    for (size_t i = chunk.size() / 3; i < chunk.size() * 2 / 3; ++i) chunk[i] = static_cast<char>(0xFF);
    pkg.add("preload/main.lua", chunk);
    pkg.buildWritable();
    pkg.install();
    LogRecorder log;
    init();
    bool refused = std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& line) {
        return line.find("error loading module preload/main from file preload/main.lua") != std::string::npos &&
               line.find("attempt to load a binary chunk") != std::string::npos;
    });
    EXPECT_TRUE(refused);
    // Neither the damaged chunk nor the APK's entry script has run.
    EXPECT_EQ(global("started"), "nil");
    // The script state still works after the refusal and can run further code.
    EXPECT_EQ(global("1 + 1"), "2");
}

TEST_F(StartupTest, ATruncatedWritableManifestFallsBackToTheApksAndTheEntryScriptRuns) {
    pkg.add("preload/main.lua", "started = 'apk'\n");
    pkg.buildApk();
    pkg.clearSources();
    pkg.add("preload/main.lua", "started = 'writable'\n");
    pkg.buildWritable();
    // The download of the manifest was cut short.
    std::string path = pkg.filesDir() + "/preload.xml";
    std::string manifest = testsupport::readText(path);
    // The manifest is decrypted before it is cut and encrypted again afterwards, so the file still
    // decodes, but to XML that stops halfway.
    FileUtilsPackage::decryptXor(&manifest[0], manifest.size());
    manifest.resize(manifest.size() / 2);
    FileUtilsPackage::encryptXor(&manifest[0], manifest.size());
    testsupport::writeFile(path, manifest);
    pkg.install();
    LogRecorder log;
    init();
    // The whole writable package is given up along with its manifest: the entry script comes from
    // the APK although a newer one was stored.
    EXPECT_EQ(global("started"), "apk");
    EXPECT_TRUE(log.contains("the writable preload.xml does not parse, set aside as preload.xml.bad; "
                             "reading the APK's instead"));
}
