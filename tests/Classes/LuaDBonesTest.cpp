// The DBones module in a real Lua state: the fixture skeleton and atlas converted from
// XML and loaded by scripts, armatures built, put on stage and animated frame by frame,
// events reaching script functions, and the armature drawn through GLES2 (Mesa,
// surfaceless) and read back.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "Classes/tolua_fix.h"
#include "platform/dbones/Animation.h"
#include "platform/dbones/Armature.h"
#include "platform/dbones/NodeFactory.h"
#include "platform/dbones/Object.h"
#include "platform/dbones/SkeletonData.h"
#include "platform/engine/GLView.h"
#include "tests/support/ArmatureStage.h"
#include "tests/support/DBonesFixture.h"
#include "tests/support/Files.h"
#include "tests/support/ScriptEngineFixture.h"
#include "tests/support/TempDir.h"

namespace {

// A Lua chunk and what running it gives ("" when it ran, else its error), or an
// expression and its string form.
class LuaDBonesTest : public testsupport::ScriptEngineFixture {
protected:
    void SetUp() override {
        ScriptEngineFixture::SetUp();
        testsupport::writeFile(dir.file("hero_ske.xml"), std::string(testsupport::kDBonesSkeletonXml));
        testsupport::writeFile(dir.file("hero_tex.xml"), std::string(testsupport::kDBonesAtlasXml));
        // The body's region of the atlas is white.
        ASSERT_TRUE(engine::writePng(dir.file("hero.png"), testsupport::dbonesAtlasImage(255, 255, 255).data(), 64, 64));
        ASSERT_TRUE(stage.ready());

        // What every test starts from: the files converted and loaded by the script, a
        // factory the script keeps.
        ASSERT_EQ(run("DB = DBones\n"
                      "dir = '" + dir.path() + "/'\n"
                      "DB.DBNodeFactory:skeletonData2Bin(dir .. 'hero_ske.xml', dir .. 'hero_ske.bin')\n"
                      "DB.DBNodeFactory:textureAtlas2Bin(dir .. 'hero_tex.xml', dir .. 'hero_tex.bin')\n"
                      "factory = DB.DBNodeFactory:create()\n"
                      "factory:retain()\n"
                      "factory:addSkeletonData(dir .. 'hero_ske.bin')\n"
                      "factory:addTextureAtlas(dir .. 'hero_tex.bin')\n"),
                  "");
    }

    void TearDown() override {
        run("if factory then factory:release() end");
        ScriptEngineFixture::TearDown();
    }

    // The armature "hero" in a black scene, its origin at the top left of the frame, kept
    // by the script as the global a.
    void showArmature() {
        ASSERT_EQ(run("a = factory:buildArmature('hero', '', 'Hero')\n"
                      "scene = Scene:create()\n"
                      "scene:addChild(LayerColor:create(Color4B(0, 0, 0, 255)))\n"
                      "a:setPosition(Point(0, 200))\n"
                      "scene:addChild(a, 1)\n"
                      "Director:getInstance():runWithScene(scene)\n"),
                  "");
    }

    void frames(int count) { stage.frames(count); }

    std::vector<int> pixel(int x, int y) { return stage.pixel(x, y); }

    testsupport::TempDir dir;
    testsupport::ArmatureStage stage;
};

TEST_F(LuaDBonesTest, PointsRectanglesAndConstants) {
    expectValues({
        // new gives a value owned by nobody: the script hands it to the collector here.
        {"(function() local p = DB.DBPoint:new() tolua.takeownership(p) return p.x .. ',' .. p.y end)()", "0,0"},
        {"(function() local p = DB.DBPoint:new(1.5, 2) tolua.takeownership(p) return p.x .. ',' .. p.y end)()",
         "1.5,2"},
        {"(function() local p = DB.DBPoint(3, -4) return p.x .. ',' .. p.y end)()", "3,-4"},
        {"(function() local p = DB.DBPoint:new_local() p.x = 0.25 p.y = 1e40 return p.x .. ',' .. p.y end)()",
         "0.25,3.4028234663853e+38"},
        {"(function() local r = DB.DBRectangle:new_local() r.width = 2.9 r.x = -2.9 r.height = 7"
         " return r.x .. ',' .. r.y .. ',' .. r.width .. ',' .. r.height end)()",
         "-2,0,2,7"},
        {"tolua.type(DB.DBRectangle())", "DBRectangle"},
        {"table.concat({DB.FOM_ALL, DB.FOM_NONE, DB.FOM_SAME_LAYER, DB.FOM_SAME_GROUP, DB.FOM_SAME_LAYER_AND_GROUP},"
         " ' ')",
         "0 1 2 4 8"},
    });

    expectRuns({
                   {"DB.DBPoint:new('x')", "error in function 'new'.\n     argument #2 is 'string'; 'number' expected.\n"},
                   {"DB.DBPoint:new(1)", "error in function 'new'.\n     argument #3 is '[no object]'; 'number' expected.\n"},
                   {"DB.DBPoint:new_local(1, 2, 3)",
                    "error in function 'new_local'.\n     argument #4 is 'number'; '[no object]' expected.\n"},
                   {"DB.DBRectangle:new(1)",
                    "error in function 'new'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
                   {"DB.DBRectangle:new_local().width = 'wide'",
                    "invalid type in variable assignment.\n     value is 'string'; 'number' expected.\n"},
                   {"DB.DBPoint:new_local().y = {}",
                    "invalid type in variable assignment.\n     value is 'table'; 'number' expected.\n"},
               });
}

TEST_F(LuaDBonesTest, GotoAndPlayHandsItsArgumentsAndDefaultsToTheRuntime) {
    ASSERT_EQ(run("a = factory:buildArmature('hero', '', 'Hero') a:retain() anim = a:getAnimation()"), "");
    dbones::Armature* armature = global<dbones::Armature>("a");
    ASSERT_NE(armature, nullptr);
    const dbones::Animation::PlayRequest& request = armature->getAnimation()->getLastPlayRequest();

    ASSERT_EQ(eval("tolua.type(anim:gotoAndPlay('walk'))"), "DBAnimationState");
    EXPECT_EQ(request.name, StringFindKey("walk"));
    EXPECT_EQ(request.fadeInTime, -1);
    EXPECT_EQ(request.duration, -1);
    EXPECT_TRUE(std::isnan(request.loop));
    EXPECT_EQ(request.layer, 0u);
    EXPECT_EQ(request.group, "");
    EXPECT_EQ(request.fadeOutMode, dbones::Animation::FOM_SAME_LAYER_AND_GROUP);
    EXPECT_TRUE(request.displayControl && request.pauseFadeOut && request.pauseFadeIn);

    ASSERT_EQ(run("s = anim:gotoAndPlay('turn', 0.5, 2, 3, 1.9, 'upper', DB.FOM_ALL, false, true, false)"), "");
    EXPECT_EQ(request.name, StringFindKey("turn"));
    EXPECT_EQ(request.fadeInTime, 0.5f);
    EXPECT_EQ(request.duration, 2);
    EXPECT_EQ(request.loop, 3);
    EXPECT_EQ(request.layer, 1u);
    EXPECT_EQ(request.group, "upper");
    EXPECT_EQ(request.fadeOutMode, dbones::Animation::FOM_ALL);
    EXPECT_FALSE(request.displayControl);
    EXPECT_TRUE(request.pauseFadeOut);
    EXPECT_FALSE(request.pauseFadeIn);
    EXPECT_EQ(eval("s:getLayer() .. ' ' .. s:getLoop() .. ' ' .. s:getFadeInTime() .. ' ' .. tostring(s:getIsPlaying())"),
              "1 3 0.5 true");
    EXPECT_EQ(eval("anim:gotoAndPlay('none')"), "nil");
    // A negative layer is no layer number: it is taken as 0.
    ASSERT_EQ(run("anim:gotoAndPlay('walk', -1, -1, 0, -3)"), "");
    EXPECT_EQ(request.layer, 0u);
    EXPECT_EQ(run("anim:gotoAndPlay('walk', 'slow')"),
              "error in function 'gotoAndPlay'.\n     argument #3 is 'string'; 'number' expected.\n");
    EXPECT_EQ(run("a:release()"), "");
}

TEST_F(LuaDBonesTest, FactoryLookupsAndBuilding) {
    expectValues({
        // Without a skeleton name nothing is built.
        {"factory:buildArmature('hero')", "nil"},
        {"factory:buildArmature('nobody', '', 'Hero')", "nil"},
        {"factory:buildArmature('hero', '', 'Villain')", "nil"},
        {"tolua.type(factory:buildArmature('hero', '', 'Hero'))", "DBArmature"},
        {"tolua.type(factory:getSkeletonData('Hero'))", "DBSkeletonData"},
        {"factory:getSkeletonData('Villain')", "nil"},
        {"factory:getTextureAtlas('Hero'):getName()", "Hero"},
        {"(function() local r = factory:getTextureAtlas('Hero'):getRegion('parts/hat')"
         " return table.concat({r.x, r.y, r.width, r.height}, ',') end)()",
         "40,0,16,16"},
        {"factory:getTextureAtlas('Hero'):getRegion('parts/none').width", "0"},
        {"factory:getTextureAtlas('Villain')", "nil"},
        {"factory:getTextureDisplay('parts/none')", "nil"},
    });

    // The recorded pivot is the stored point itself: writing it changes the data.
    ASSERT_EQ(run("skeleton = factory:getSkeletonData('Hero')\n"
                  "pivot = skeleton:getSubTexturePivot('parts/body')\n"
                  "before = pivot.x .. ',' .. pivot.y\n"
                  "pivot.x = 5\n"),
              "");
    EXPECT_EQ(eval("before"), "16,32");
    EXPECT_EQ(eval("rawequal(pivot, skeleton:getSubTexturePivot('parts/body'))"), "true");
    EXPECT_EQ(eval("skeleton:getSubTexturePivot('parts/none')"), "nil");
    auto* factory = global<dbones::NodeFactory>("factory");
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->getSkeletonData(StringFindKey("Hero"))->getSubTexturePivot(StringFindKey("parts/body"))->x, 5);

    // A display of one sub-texture belongs to nobody; this test ends it itself.
    ASSERT_EQ(run("display = factory:getTextureDisplay('parts/hat', 'Hero', 0, 16)\n"
                  "node = tolua.cast(display, 'DBDisplayNode'):getNode()\n"),
              "");
    EXPECT_EQ(eval("tolua.type(node)"), "engine::Node");
    EXPECT_EQ(eval("tolua.cast(node, 'Node'):getContentSize().width"), "16");
    // A slot given the display only shows it: the display outlives the armature.
    ASSERT_EQ(run("local b = factory:buildArmature('hero', '', 'Hero')\n"
                  "b:getSlot('hat'):setDisplayValue(display)\n"
                  "shown = rawequal(b:getSlot('hat'):getDisplay(), display)\n"),
              "");
    EXPECT_EQ(eval("shown"), "true");
    engine::AutoreleasePool::getInstance()->clear();
    global<dbones::Object>("display")->releaseObj();
    ASSERT_EQ(run("display, node = nil, nil"), "");

    // Removed data is gone; a second registration under a name replaces the first.
    ASSERT_EQ(run("factory:removeTextureAtlas('Hero') factory:removeSkeletonData('Hero')"), "");
    EXPECT_EQ(eval("factory:getTextureAtlas('Hero')"), "nil");
    EXPECT_EQ(eval("factory:getSkeletonData('Hero')"), "nil");
    ASSERT_EQ(run("factory:addSkeletonData(dir .. 'hero_ske.bin', 'Again')"), "");
    EXPECT_EQ(eval("tolua.type(factory:buildArmature('hero', '', 'Again'))"), "DBArmature");
    // Files that are not there register nothing (a log line each).
    ASSERT_EQ(run("factory:addSkeletonData(dir .. 'gone.bin', 'Gone') factory:addTextureAtlas(dir .. 'gone.bin', 'Gone')"
                  " DB.DBNodeFactory:skeletonData2Bin(dir .. 'gone.xml', dir .. 'gone_ske.bin')"),
              "");
    EXPECT_EQ(eval("factory:getSkeletonData('Gone')"), "nil");
    EXPECT_EQ(eval("factory:getTextureAtlas('Gone')"), "nil");
    EXPECT_FALSE(std::ifstream(dir.file("gone_ske.bin")).good());
}

TEST_F(LuaDBonesTest, BonesSlotsAndDisplays) {
    ASSERT_EQ(run("a = factory:buildArmature('hero', '', 'Hero') a:retain()\n"
                  "body, arm, hat = a:getBone('body'), a:getBone('arm'), a:getBone('hat')\n"
                  "slot = a:getSlot('hat')\n"),
              "");
    expectValues({
        {"tolua.type(body) .. ' ' .. tolua.type(slot)", "DBBone DBSlot"},
        {"a:getBone('tail')", "nil"},
        {"a:getSlot('tail')", "nil"},
        {"rawequal(body:getArmature(), a) and rawequal(slot:getArmature(), a)", "true"},
        {"tostring(body:contains(hat)) .. ' ' .. tostring(hat:contains(body)) .. ' ' .. tostring(body:contains(slot))",
         "true false true"},
        {"slot:getZOrder()", "2"},
        {"(function() slot:setZOrder(-1) return slot:getZOrder() end)()", "-1"},
        {"(function() hat:setVisible(false) return tostring(hat:getVisible()) end)()", "false"},
        {"rawequal(a:getSlotByDisplay(slot:getDisplay()), slot)", "true"},
        {"rawequal(a:getBoneByDisplay(hat:getDisplay()), hat)", "true"},
        {"a:getSlotByDisplay(a:getDisplay())", "nil"},
        {"tolua.type(slot:getDisplay())", "_Object"},
        {"hat:getChildArmature()", "nil"},
        // An armature's own display node is the armature itself.
        {"rawequal(tolua.cast(tolua.cast(a:getDisplay(), 'DBDisplayNode'):getNode(), 'Node'), a)", "true"},
        // An image's node is a colour node, cast from the engine's node type.
        {"tolua.cast(tolua.cast(slot:getDisplay(), 'DBDisplayNode'):getNode(), 'NodeRGBA'):getOpacity()", "255"},
        {"(function() local shown = slot:getDisplay() slot:changeDisplay(5) return rawequal(slot:getDisplay(), shown) end)()",
         "true"},
        {"tostring(a:hasEventListener(104))", "false"},
    });

    // A child armature shown by a bone, and taken along by the slot that holds it.
    ASSERT_EQ(run("child = factory:buildArmature('hero', '', 'Hero')\n"
                  "arm:setArmatureDisplay(child)\n"
                  "child:setParentArmature(a)\n"),
              "");
    EXPECT_EQ(eval("rawequal(arm:getChildArmature(), child)"), "true");
    EXPECT_EQ(eval("rawequal(a:getSlot('arm'):getChildArmature(), child)"), "true");

    // A bone moves to another parent with what hangs on it.
    ASSERT_EQ(run("a:addDBChild(hat, 'arm')"), "");
    EXPECT_EQ(eval("tostring(arm:contains(hat)) .. ' ' .. tostring(arm:contains(slot)) .. ' ' .. "
                   "tostring(rawequal(hat:getArmature(), a))"),
              "true true true");
    // Taken out of the armature, bones and slots end (with them the script's references).
    ASSERT_EQ(run("arm:removeChild(hat) hat, slot = nil, nil"), "");
    EXPECT_EQ(eval("tostring(a:getBone('hat')) .. ' ' .. tostring(a:getSlot('hat'))"), "nil nil");
    ASSERT_EQ(run("a:removeSlotByName('body') a:removeBoneByName('arm') arm = nil"), "");
    EXPECT_EQ(eval("tostring(a:getSlot('body')) .. ' ' .. tostring(a:getBone('arm'))"), "nil nil");
    ASSERT_EQ(run("a:updateSlotsZOrder() a:invalidUpdate()"), "");

    expectRuns({
                   {"a:addDBChild(5)", "error in function 'addDBChild'.\n     argument #2 is 'number'; 'DBObject' expected.\n"},
                   {"a:getBone({})", "error in function 'getBone'.\n     argument #2 is 'table'; 'string' expected.\n"},
                   {"body:addChild(a)", "error in function 'addChild'.\n     argument #2 is 'DBArmature'; 'DBObject' expected.\n"},
                   {"a:release()", ""},
                   {"a:addEventListener(104)",
                    "error in function 'addEventListener'.\n     argument #3 is '[no object]'; '[not function]' expected.\n"},
                   {"a:addEventListener(104, 'f')",
                    "error in function 'addEventListener'.\n     argument #3 is 'string'; '[not function]' expected.\n"},
               });
}

TEST_F(LuaDBonesTest, DestroyedArmaturesAndFactoriesAreNullObjects) {
    ASSERT_EQ(run("held = factory:buildArmature('hero', '', 'Hero') held:retain()\n"
                  "bone = held:getBone('body')\n"
                  "gone = factory:buildArmature('hero', '', 'Hero')\n"
                  "lost = DB.DBNodeFactory:create()\n"),
              "");
    // The frame's pool drain ends what nobody retained.
    engine::AutoreleasePool::getInstance()->clear();
    expectRuns({
                   {"gone:addDBChild(bone)", "invalid 'self' in function 'addChild'"},
                   {"gone:getAnimation()", "invalid 'self' in function 'getAnimation'"},
                   {"lost:addSkeletonData(dir .. 'hero_ske.bin')", "invalid 'self' in function 'addSkeletonDataBin'"},
                   {"lost:addTextureAtlas('x', 'y')", "invalid 'self' in function 'addTextureAtlasBin'"},
                   {"lost:buildArmature('hero', '', 'Hero')", "invalid 'self' in function 'buildArmature'"},
                   // The argument tests come first and name the Lua function.
                   {"lost:addSkeletonData({})",
                    "error in function 'addSkeletonData'.\n     argument #2 is 'table'; 'string' expected.\n"},
               });
    EXPECT_EQ(eval("tolua.isnull(gone) and tolua.isnull(lost)"), "true");
    // A destroyed armature given as an argument is no armature: nothing happens.
    EXPECT_EQ(run("bone:setArmatureDisplay(gone) held:getSlot('body'):setChildArmature(gone)"), "");
    EXPECT_EQ(run("held:release()"), "");
}

// What the runtime ends while a script still holds it is a null object for that script:
// the pool's slots, the deleted states and data are never reached again.
TEST_F(LuaDBonesTest, RuntimeObjectsThatEndAreNullObjectsForScriptsThatKeptThem) {
    showArmature();
    ASSERT_EQ(run("a:retain()\n"
                  "hat, hatSlot = a:getBone('hat'), a:getSlot('hat')\n"
                  "hatDisplay = hatSlot:getDisplay()\n"
                  "arm, armSlot = a:getBone('arm'), a:getSlot('arm')\n"
                  "anim = a:getAnimation()\n"
                  "walking = anim:gotoAndPlay('walk')\n"
                  "skeleton = factory:getSkeletonData('Hero')\n"
                  "pivot = skeleton:getSubTexturePivot('parts/body')\n"
                  "atlas = factory:getTextureAtlas('Hero')\n"),
              "");
    frames(2);
    // Removed bones and slots (a bone with what hangs on it) go back to their pool.
    ASSERT_EQ(run("a:removeBone(hat) a:removeSlot(armSlot)"), "");
    // A new animation fades the old state out; once faded out it is deleted.
    ASSERT_EQ(run("anim:gotoAndPlay('turn', 0.1)"), "");
    frames(8);
    expectRuns({
        {"hat:getVisible()", "invalid 'self' in function 'getVisible'"},
        {"hatSlot:getZOrder()", "invalid 'self' in function 'getZOrder'"},
        {"armSlot:changeDisplay(0)", "invalid 'self' in function 'changeDisplay'"},
        {"walking:getCurrentTime()", "invalid 'self' in function 'getCurrentTime'"},
        {"walking:setTimeScale(2)", "invalid 'self' in function 'setTimeScale'"},
    });
    EXPECT_EQ(eval("tolua.isnull(hatDisplay)"), "true");
    // An ended bone or slot given as an argument is no object: nothing happens.
    EXPECT_EQ(run("arm:addChild(hat) a:addDBChild(armSlot, 'body') a:removeBone(hat)"), "");
    EXPECT_EQ(eval("arm:contains(hatSlot)"), "false");
    // What is still held works on.
    EXPECT_EQ(eval("arm:getVisible()"), "true");

    // The armature's end ends its bones, slots, controller and states.
    ASSERT_EQ(run("playing = anim:gotoAndPlay('walk') a:removeFromParent() a:release()"), "");
    frames(1);
    expectRuns({
        {"arm:getVisible()", "invalid 'self' in function 'getVisible'"},
        {"anim:play()", "invalid 'self' in function 'play'"},
        {"playing:getLoop()", "invalid 'self' in function 'getLoop'"},
    });

    // Data removed from the factory: the skeleton with its pivots, the atlas.
    ASSERT_EQ(run("factory:removeSkeletonData('Hero') factory:removeTextureAtlas('Hero')"), "");
    expectRuns({
        {"skeleton:getSubTexturePivot('parts/body')", "invalid 'self' in function 'getSubTexturePivot'"},
        {"return pivot.x", "invalid 'self' in accessing variable 'x'"},
        {"atlas:getName()", "invalid 'self' in function 'getName'"},
    });
    // A new object in a slot of the pool is a new userdata, never the old one.
    ASSERT_EQ(run("factory:addSkeletonData(dir .. 'hero_ske.bin') factory:addTextureAtlas(dir .. 'hero_tex.bin')\n"
                  "b = factory:buildArmature('hero', '', 'Hero')"),
              "");
    EXPECT_EQ(eval("b:getBone('hat'):getVisible() and not rawequal(b:getBone('hat'), hat)"), "true");
}

TEST_F(LuaDBonesTest, EventsReachTheListenersFrameByFrame) {
    showArmature();
    ASSERT_EQ(run("seen = {}\n"
                  "local function record(t) seen[#seen + 1] = t end\n"
                  "startId = a:addEventListener(103, record)\n"
                  "first = a:addEventListener(104, record)\n"
                  "second = a:addEventListener(104, record)\n"
                  "a:getAnimation():gotoAndPlay('walk')\n"),
              "");
    EXPECT_EQ(eval("first ~= second and first ~= startId"), "true");
    EXPECT_EQ(eval("tostring(a:hasEventListener(104)) .. ' ' .. tostring(a:hasEventListener(105))"), "true false");
    // "walk" is 4 frames: it starts at the first step and completes at the fourth; each
    // completion calls the function once per id.
    frames(2);
    EXPECT_EQ(eval("table.concat(seen, ' ')"), "103");
    frames(4);
    EXPECT_EQ(eval("table.concat(seen, ' ')"), "103 104 104");

    // Removing one id stops its calls; the other goes on.
    ASSERT_EQ(run("seen = {} a:removeEventListener(104, first) a:getAnimation():gotoAndPlay('walk')"), "");
    frames(6);
    EXPECT_EQ(eval("table.concat(seen, ' ')"), "103 104");
    toluafix_get_function_by_refid(L, static_cast<int>(std::stod(eval("first"))));
    EXPECT_TRUE(lua_isnil(L, -1));  // its reference is released
    lua_settop(L, 0);
    ASSERT_EQ(run("a:removeEventListener(104, second)"), "");
    EXPECT_EQ(eval("a:hasEventListener(104)"), "false");

    // The armature leaves the stage and ends; the script still holds it.
    int startId = static_cast<int>(std::stod(eval("startId")));
    ASSERT_EQ(run("a:removeFromParent()"), "");
    frames(1);
    EXPECT_EQ(run("a:getAnimation()"), "invalid 'self' in function 'getAnimation'");
    EXPECT_EQ(run("a:addEventListener(103, print)"), "invalid 'self' in function 'addEventListener'");
    toluafix_get_function_by_refid(L, startId);
    EXPECT_TRUE(lua_isnil(L, -1));  // the ended dispatcher released what it held
    lua_settop(L, 0);
}

TEST_F(LuaDBonesTest, AnAtlasNodeAtHalfOpacityDrawsItsWhiteRegionPremultiplied) {
    showArmature();
    ASSERT_EQ(run("body = tolua.cast(tolua.cast(a:getSlot('body'):getDisplay(), 'DBDisplayNode'):getNode(), 'NodeRGBA')\n"
                  "body:setOpacity(128)\n"),
              "");
    EXPECT_EQ(eval("body:getColor().r .. ',' .. body:getColor().g .. ',' .. body:getColor().b"), "255,255,255");
    frames(1);
    // The body (32 x 64, pivot at its centre) at (100, 50): x 84..116, y 18..82; the arm
    // and the hat cover other parts of it.
    std::vector<int> body = pixel(90, 60);
    for (int c : body) EXPECT_NEAR(c, 128, 1);
    EXPECT_EQ(pixel(150, 60), (std::vector<int>{0, 0, 0}));
    // The opacity of the armature itself multiplies in: a quarter of white.
    ASSERT_EQ(run("a:setOpacity(128)"), "");
    frames(1);
    for (int c : pixel(90, 60)) EXPECT_NEAR(c, 64, 2);
}

}  // namespace
