// The in-process restart end to end: the first "preload/main" arms timers, actions and
// location updates, adds a manifest entry, downloads a new manifest and a new main script
// into the writable directory, plays a sound with a finish handler and asks for the restart
// twice from inside a callback.

#include <gtest/gtest.h>
#include <jni.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dbones/Animation.h"
#include "platform/dbones/Armature.h"
#include "platform/engine/Director.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Scheduler.h"
#include "platform/plugin/PluginManager.h"
#include "tests/Classes/LoadedLibraryFixture.h"
#include "tests/Classes/LogRecorder.h"
#include "tests/support/DBonesFixture.h"
#include "tests/support/FlashDemoMovie.h"
#include "tests/support/LocationHelperCalls.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tests/support/package/TestPackage.h"
#include "tests/zun/src/ZunTestSupport.h"
#include "zun/soundmng/ZunSoundMng.h"

extern "C" {
void Java_com_gamecore_shell_GameRenderer_nativeInit(JNIEnv*, jclass, jint, jint);
void Java_com_gamecore_platform_LocationHelper_nativeUpdateLocation(JNIEnv*, jclass, jdouble, jdouble, jdouble,
                                                                     jdouble);
}

namespace {

// What the new main script does after the restart: it reports what it sees.
const char* kNewMain =
    "print('new main', tostring(oldGlobal))\n"
    "print('added after restart', tostring(FilePackage.load('added.txt')))\n"
    "print('new ref', functionToString(function() end))\n"
    "local scene = Scene:create()\n"
    "mover = Node:create()\n"
    "scene:addChild(mover)\n"
    "mover:runAction(MoveTo:create(0.1, Point(50, 0)))\n"
    "Director:getInstance():runWithScene(scene)\n";

// The first main script; %NEWMAIN% is replaced by the new script's text (a Lua long string).
const char* kFirstMain =
    "oldGlobal = 'old'\n"
    "print('old ref', functionToString(function() end))\n"
    "local function hex(s) return (s:gsub('.', function(c) return string.format('%02x', c:byte()) end)) end\n"
    "local dir = FilePackage.getWritablePath()\n"
    "local function store(name, content)\n"
    "  local f = assert(io.open(dir .. name, 'wb')) f:write(FilePackage.encrypt(content)) f:close()\n"
    "end\n"
    "store('addedmd5', 'added content')\n"
    "FilePackage.addFile(false, 'x/added.txt', 'added.txt', 'addedmd5', 13)\n"
    "print('added before restart', FilePackage.load('added.txt'))\n"
    "local newMain = [==[%NEWMAIN%]==]\n"
    "local md5name = hex(md5.sum(newMain))\n"
    "store(md5name, newMain)\n"
    "store('preload.xml', '<p><file md5=\"' .. md5name .. '\" origin=\"preload/main.lua\" name=\"main.lua\" size=\"'\n"
    "      .. #newMain .. '\"/></p>')\n"
    "LocationManager.start(function(loc) print('location', loc.longitude) end)\n"
    "local sounds = ZunSoundMng:sharedMng()\n"
    "blip = sounds:loadSnd('blip.wav', 1)\n"
    "sounds:playSnd(blip, 0, 0)\n"
    "sounds:setUserData(blip, function(id) print('old sound done', id) end)\n"
    "local scene = Scene:create()\n"
    "oldMover = Node:create()\n"
    "scene:addChild(oldMover)\n"
    "oldMover:runAction(MoveTo:create(0.1, Point(100, 0)))\n"
    "Director:getInstance():runWithScene(scene)\n"
    "local ticks = 0\n"
    "Director:getInstance():getScheduler():scheduleScriptFunc(function()\n"
    "  ticks = ticks + 1\n"
    "  print('old timer', ticks)\n"
    "  if ticks == 3 then\n"
    "    Application:getInstance():restart()\n"
    "    Application:getInstance():restart()\n"
    "    print('asked for the restart')\n"
    "  end\n"
    "end, 0, false)\n";

// The entry script of the armature test, run in both states: it converts and loads the
// fixture skeleton, puts an armature on stage playing "walk" and listens for its start
// and completion; each listener prints the run it belongs to, and the first run's asks
// for the restart at the completion.
const char* kArmatureMain =
    "local dir = FilePackage.getWritablePath()\n"
    "local marker = io.open(dir .. 'ran')\n"
    "local run = marker and 2 or 1\n"
    "if marker then marker:close() else assert(io.open(dir .. 'ran', 'w')):close() end\n"
    "DBones.DBNodeFactory:skeletonData2Bin('hero_ske.xml', dir .. 'hero_ske.bin')\n"
    "factory = DBones.DBNodeFactory:create()\n"
    "factory:retain()\n"
    "factory:addSkeletonData(dir .. 'hero_ske.bin')\n"
    "local armature = factory:buildArmature('hero', '', 'Hero')\n"
    "for _, event in ipairs({103, 104}) do\n"
    "  armature:addEventListener(event, function(type)\n"
    "    print('listener', run, type)\n"
    "    if run == 1 and type == 104 then Application:getInstance():restart() end\n"
    "  end)\n"
    "end\n"
    "local scene = Scene:create()\n"
    "scene:addChild(armature)\n"
    "Director:getInstance():runWithScene(scene)\n"
    "armature:getAnimation():gotoAndPlay('walk')\n";

// An object that survives the restart and counts its updates.
struct Survivor : engine::Ref {
    void update(float) override { ++updates; }
    int updates = 0;
};

int countPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

int refIn(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0) return std::stoi(l.substr(prefix.size()));
    return -1;
}

// The director's clock in the test's hands and the log recorded; start() installs the
// package and runs the renderer's init entry.
class RestartTest : public LoadedLibraryFixture {
protected:
    void start() {
        pkg.buildApk();
        pkg.install();
        director->setClock([this] { return now; });
        Java_com_gamecore_shell_GameRenderer_nativeInit(env, nullptr, 320, 240);
    }

    engine::Director* director = engine::Director::getInstance();
    double now = 0;
    LogRecorder log;
};

}  // namespace

TEST_F(RestartTest, RestartsOnceAtTheNextFrameWithAFreshStateAndTheNewManifest) {
    std::string first = kFirstMain;
    first.replace(first.find("%NEWMAIN%"), 9, kNewMain);
    testsupport::TempDir sounds;
    std::string blip = sounds.file("blip.wav");
    ASSERT_EQ(testsupport::runCommand("sox -n -r 22050 -c 1 -b 16 '" + blip + "' synth 0.4 sine 660 2>&1"), 0) << "sox";
    std::vector<uint8_t> blipBytes = testsupport::readFile(blip);
    pkg.add("preload/main.lua", first);
    pkg.add("sounds/blip.wav", std::string(blipBytes.begin(), blipBytes.end()));
    // The sound manager and the Java location helper live as long as the process.
    const size_t soundsBefore = zun::ZunSoundMng::existingMng() ? zun::ZunSoundMng::existingMng()->recordCount() : 0;
    const int startsBefore = testsupport::locationHelperCount("getStartCount");
    const int stopsBefore = testsupport::locationHelperCount("getStopCount");
    start();
    ASSERT_TRUE(log.contains("[LUA-print] added before restart\tadded content"));

    Survivor survivor;
    director->getScheduler()->scheduleUpdateForTarget(&survivor, 0, false);
    Java_com_gamecore_platform_LocationHelper_nativeUpdateLocation(env, nullptr, 1.5, 2.5, 10, 99);
    EXPECT_TRUE(log.contains("[LUA-print] location\t1.5"));
    EXPECT_EQ(testsupport::locationHelperCount("getStartCount"), startsBefore + 1);

    // Frames: the timer asks for the restart at its third tick; the restart runs in the
    // frame after, once.
    size_t askedAt = 0, restartedAt = 0;
    int survivorUpdatesBefore = 0;
    for (int frame = 1; frame <= 10; ++frame) {
        now += 0.05;
        size_t before = log.lines.size();
        director->mainLoop();
        if (!askedAt && log.contains("[LUA-print] asked for the restart")) {
            askedAt = static_cast<size_t>(frame);
            survivorUpdatesBefore = survivor.updates;
        }
        for (size_t i = before; i < log.lines.size(); ++i)
            if (log.lines[i].rfind("[LUA-print] new main", 0) == 0) restartedAt = static_cast<size_t>(frame);
    }
    ASSERT_NE(askedAt, 0u);
    EXPECT_EQ(restartedAt, askedAt + 1);
    EXPECT_EQ(countPrefix(log.lines, "[LUA-print] new main"), 1);
    EXPECT_EQ(countPrefix(log.lines, "[LUA-print] old timer"), 3);  // silent after the restart
    EXPECT_EQ(survivor.updates, survivorUpdatesBefore + 1);  // its update was dropped with the rest

    plugin::PluginProtocol* analytics = plugin::PluginManager::getInstance()->loadPlugin("AnalyticsPlatform");
    ASSERT_NE(analytics, nullptr);
    ASSERT_EQ(analytics->calls().size(), 2u);
    EXPECT_EQ(analytics->calls()[0].name, "showWaitView");
    EXPECT_EQ(analytics->calls()[1].name, "closeWaitView");
    EXPECT_EQ(analytics->calls()[0].paramCount, 0u);

    EXPECT_TRUE(log.contains("[LUA-print] new main\tnil"));  // a fresh Lua state
    EXPECT_TRUE(log.contains("[LUA-print] added after restart\tnil"));  // the added entry is gone
    EXPECT_GT(refIn(log.lines, "[LUA-print] new ref\t"), refIn(log.lines, "[LUA-print] old ref\t"));

    // Location updates are off: nothing reaches a script; the Java side was told.
    size_t before = log.lines.size();
    Java_com_gamecore_platform_LocationHelper_nativeUpdateLocation(env, nullptr, 3.5, 0, 0, 0);
    EXPECT_EQ(countPrefix(std::vector<std::string>(log.lines.begin() + static_cast<long>(before), log.lines.end()),
                          "[LUA-print] location"),
              0);
    EXPECT_EQ(testsupport::locationHelperCount("getStopCount"), stopsBefore + 1);

    // The action manager runs again: the new script's node moves.
    for (int frame = 0; frame < 5; ++frame) {
        now += 0.05;
        director->mainLoop();
    }
    // The sound the old state played finishes after the restart: its handler belonged to
    // the closed state and is never called, neither by a tick (not armed again) nor by a
    // scan a script asks for.
    zun::ZunSoundMng* mng = zun::ZunSoundMng::existingMng();
    ASSERT_NE(mng, nullptr);
    ASSERT_EQ(mng->recordCount(), soundsBefore + 1);
    const int blipId = static_cast<int>(soundsBefore);
    EXPECT_EQ(mng->record(blipId)->m_finishHandler, 0);
    ASSERT_TRUE(zuntest::WaitUntil([&] { return mng->_isDone(blipId); }));
    for (int frame = 0; frame < 3; ++frame) {
        now += 0.05;
        director->mainLoop();
    }
    mng->update();
    EXPECT_EQ(countPrefix(log.lines, "[LUA-print] old sound done"), 0);
    EXPECT_EQ(countPrefix(log.lines, "[LUA ERROR] function refid"), 0);

    EXPECT_EQ(director->getRunningScene()->getChildrenCount(), 1u);
    engine::Node* mover = director->getRunningScene()->getChildren()[0];
    EXPECT_FLOAT_EQ(mover->getPosition().x, 50.0f);
    director->getScheduler()->unscheduleUpdateForTarget(&survivor);
}

// An armature whose listeners belong to the first state lives on after the restart: it
// plays in the new state's scene and ends there, and none of its listeners is called.
TEST_F(RestartTest, AnArmatureKeptAcrossTheRestartCallsNoListenerIntoTheNewState) {
    pkg.add("preload/main.lua", kArmatureMain);
    pkg.add("dbones/hero_ske.xml", testsupport::kDBonesSkeletonXml);
    start();
    now += 1.0 / 24;
    director->mainLoop();

    // The first state's armature, kept by native code.
    ASSERT_EQ(director->getRunningScene()->getChildrenCount(), 1u);
    auto* kept = dynamic_cast<dbones::Armature*>(director->getRunningScene()->getChildren()[0]);
    ASSERT_NE(kept, nullptr);
    kept->retain();

    for (int frame = 0; frame < 20 && !log.contains("[LUA-print] listener\t2\t104"); ++frame) {
        now += 1.0 / 24;
        director->mainLoop();
    }
    EXPECT_EQ(countPrefix(log.lines, "[LUA-print] listener\t1\t103"), 1);
    EXPECT_EQ(countPrefix(log.lines, "[LUA-print] listener\t1\t104"), 1);
    ASSERT_TRUE(log.contains("[LUA-print] listener\t2\t104"));  // the new state's armature

    // The kept armature plays on the new stage; its events have listeners, of the old state.
    EXPECT_TRUE(kept->hasEventListener(104));
    director->getRunningScene()->addChild(kept);
    ASSERT_NE(kept->getAnimation()->gotoAndPlay(StringFindKey("walk")), nullptr);
    for (int frame = 0; frame < 8; ++frame) {
        now += 1.0 / 24;
        director->mainLoop();
    }
    EXPECT_TRUE(kept->getAnimation()->getIsComplete());
    kept->removeFromParent();
    kept->release();  // ends it: its dispatcher releases nothing into the new state
    now += 1.0 / 24;
    director->mainLoop();
    EXPECT_EQ(countPrefix(log.lines, "[LUA-print] listener\t1"), 2);
    EXPECT_EQ(countPrefix(log.lines, "[LUA-print] listener\t2"), 2);
}

// The entry script of the Flash test, run in both states: a root layer with the demo's
// movie, Lua listeners, the player's objects and values holding clips kept in globals;
// the first run asks for the restart at the movie's third frame.
const char* kFlashMain =
    "local dir = FilePackage.getWritablePath()\n"
    "local marker = io.open(dir .. 'ran')\n"
    "local run = marker and 2 or 1\n"
    "if marker then marker:close() else assert(io.open(dir .. 'ran', 'w')):close() end\n"
    "local scene = Scene:create()\n"
    "layer = swf.SwfRootLayer:create()\n"
    "scene:addChild(layer)\n"
    "layer:LoadRootSWF('flash.swf')\n"
    "root = layer:GetRootSprite()\n"
    "clip = root:getChildByName('marker')\n"
    "fx, thePlayer, theRoot = layer:GetRoot(), layer:GetRoot():getPlayer(), layer:GetRoot():getRoot()\n"
    "owned = swf.ASValue:new()\n"
    "clip:getStandardMember(swf.M_PARENT, owned)\n"
    "collected = swf.ASValue()\n"
    "clip:getStandardMember(swf.M_PARENT, collected)\n"
    "def = layer:LoadSWFMD('flash.swf', nil)\n"
    "clip:addEventListener('custom', function() print('custom', run) end, true, 1)\n"
    "local frames = 0\n"
    "root:addEventListener('enterFrame', function()\n"
    "  frames = frames + 1\n"
    "  print('frame', run, frames)\n"
    "  if run == 1 and frames == 3 then Application:getInstance():restart() end\n"
    "end)\n"
    "Director:getInstance():runWithScene(scene)\n";

// A restart closes a state that holds a Flash layer, its listeners, objects and values:
// the layer ends with the old scene and the library with it, nothing of the old state is
// called, and the new state plays its own movie.
TEST_F(RestartTest, AFlashLayerAndWhatScriptsHeldOfItEndWithTheOldState) {
    const std::vector<uint8_t> movie = testsupport::flashDemoMovie();
    pkg.add("preload/main.lua", kFlashMain);
    pkg.add("ui/flash.swf", std::string(movie.begin(), movie.end()));
    start();
    for (int frame = 0; frame < 12 && !log.contains("[LUA-print] frame\t2\t3"); ++frame) {
        now += 1.0 / 30;
        director->mainLoop();
    }
    EXPECT_EQ(countPrefix(log.lines, "[LUA-print] frame\t1\t"), 3);
    ASSERT_TRUE(log.contains("[LUA-print] frame\t2\t3"));
    EXPECT_EQ(countPrefix(log.lines, "[LUA ERROR]"), 0);
    EXPECT_EQ(countPrefix(log.lines, "[LUA-print] custom"), 0);
}
