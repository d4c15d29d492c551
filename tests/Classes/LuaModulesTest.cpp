// What a new Lua state is opened with.

#include <gtest/gtest.h>

#include <string>

#include "Classes/LuaModules.h"
#include "tests/support/ScriptEngineFixture.h"
#include "zun/soundmng/ZunSoundMng.h"

namespace {

class LuaModulesTest : public testsupport::ScriptEngineFixture {};

TEST_F(LuaModulesTest, EveryBuiltStepIsOpen) {
    expectValues({
        {"type(string.format) .. type(table.concat) .. type(io.open) .. type(debug.getinfo)", "functionfunctionfunctionfunction"},
        {"type(tolua.cast) .. type(Node.create) .. type(Director.getInstance)", "functionfunctionfunction"},
        // Step 3: the module "DBones", whose armature is one of the engine's colour nodes.
        {"type(DBones.DBNodeFactory.create) .. DBones.FOM_SAME_LAYER_AND_GROUP .. type(DBones.DBArmature.setOpacity)",
         "function8function"},
        // Step 2 also opens the scene-file classes, the plug-in result listeners and the
        // protocols' set-listener calls; step 6 the tracker.
        {"type(SceneObject.create) .. type(SceneObject.registerLuaClassEx) .. type(StructBuilderNodeReturn)",
         "functionfunctiontable"},
        {"type(LuaAdsListener.new) .. type(LuaShareResultListener.new_local) .. type(LuaSocialResultListener.delete)"
         " .. type(LuaUserActionListener.new)",
         "functionfunctionfunctionfunction"},
        {"type(ProtocolAds.setAdsListener) .. type(ProtocolShare.setResultListener) .. type(ProtocolSocial.setListener)"
         " .. type(ProtocolUser.setActionListener)",
         "functionfunctionfunctionfunction"},
        // Step 5: the module "swf", its constants and classes.
        {"swf.AS_SPRITE .. swf.M_X .. swf.SCALE_SHOWALL .. type(swf.SwfRootLayer.create) .. type(swf.ASValue.new)",
         "202functionfunction"},
        // Step 4: the sound manager's class, without making the manager.
        {"type(ZunSoundMng.sharedMng) .. type(ZunSoundMng.playSnd) .. type(ZunSoundMng.setUserData)",
         "functionfunctionfunction"},
        {"type(TrackerManager.getInstance) .. type(TrackerManager.TrackRevenue) .. type(CSingleton)",
         "functionfunctiontable"},
        {"type(functionToString) .. type(executeString) .. type(simulateClick)", "functionfunctionfunction"},
        {"type(package.preload['socket.core']) .. type(package.preload['mime.core'])", "functionfunction"},
        {"type(require('socket.core').gettime)", "function"},
        {"#md5.sum('') .. ' ' .. tostring(package.loaded.md5 == md5)", "16 true"},
        {"type(lfs.currentdir()) .. ' ' .. tostring(package.loaded.lfs == lfs)", "string true"},
        {"#package.searchers", "5"},
    });
    EXPECT_EQ(zun::ZunSoundMng::existingMng(), nullptr);
}

TEST_F(LuaModulesTest, TheListKeepsItsTwentyTwoStepsInOrder) {
    size_t count = 0;
    const LuaModuleStep* steps = luaModuleSteps(&count);
    ASSERT_EQ(count, 22u);
    EXPECT_STREQ(steps[0].name, "standard libraries");
    EXPECT_STREQ(steps[2].name, "tolua_DBones_open");
    EXPECT_NE(steps[2].open, nullptr);
    EXPECT_STREQ(steps[3].name, "tolua_Zun_open");
    EXPECT_NE(steps[3].open, nullptr);
    EXPECT_STREQ(steps[4].name, "tolua_Swf_open");
    EXPECT_NE(steps[4].open, nullptr);
    EXPECT_STREQ(steps[6].name, "toluafix_open");
    EXPECT_STREQ(steps[21].name, "module searcher");
    // Steps that are built run in list order: print (21) replaces the standard one that
    // step 1 opened.
    logLines.clear();
    ASSERT_EQ(run("print('x')"), "");
    EXPECT_EQ(logLines, std::vector<std::string>{"[LUA-print] x"});
}

}  // namespace
