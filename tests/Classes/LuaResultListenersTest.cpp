// The plug-in result listeners for scripts, with reports sent through the protocols they
// are installed in.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/LuaResultListeners.h"
#include "Classes/tolua_fix.h"
#include "platform/plugin/PluginManager.h"
#include "platform/plugin/ResultListeners.h"
#include "tests/support/ScriptEngineFixture.h"

using ::testing::HasSubstr;

namespace {

class ResultListenersTest : public testsupport::ScriptEngineFixture {
protected:
    void SetUp() override {
        ScriptEngineFixture::SetUp();
        setGlobal("ads", &ads, "ProtocolAds");
        setGlobal("otherAds", &otherAds, "ProtocolAds");
        setGlobal("share", &share, "ProtocolShare");
        setGlobal("social", &social, "ProtocolSocial");
        setGlobal("user", &user, "ProtocolUser");
        // note(tag) makes a function that adds one line to got per call: the tag, then each
        // argument. Objects are written as their tolua type, so a points report of 25 becomes
        // "points ProtocolAds 25". Looping with select('#') keeps nil arguments visible.
        ASSERT_EQ(run("got = {}\n"
                      "function note(tag) return function(...)\n"
                      "  local parts = {tag}\n"
                      "  for i = 1, select('#', ...) do\n"
                      "    local v = select(i, ...)\n"
                      "    parts[#parts + 1] = type(v) == 'userdata' and tolua.type(v) or tostring(v)\n"
                      "  end\n"
                      "  got[#got + 1] = table.concat(parts, ' ')\n"
                      "end end"),
                  "");
    }

    // Gives the script a bare pointer with a type name. Lua does not own the object, so the C++
    // side decides when it is deleted.
    void setGlobal(const char* name, void* object, const char* type) {
        tolua_pushusertype(L, object, type);
        lua_setglobal(L, name);
    }

    // Tells whether a reference id still leads to a Lua function. The lookup pushes one value in
    // either case, so it is always popped.
    bool holdsFunction(int refid) {
        toluafix_get_function_by_refid(L, refid);
        bool function = lua_isfunction(L, -1);
        lua_pop(L, 1);
        return function;
    }

    plugin::ProtocolAds ads{"Ads"}, otherAds{"OtherAds"};
    plugin::ProtocolShare share{"Share"};
    plugin::ProtocolSocial social{"Social"};
    plugin::ProtocolUser user{"User"};
};

TEST_F(ResultListenersTest, ReportsReachTheRightFunctions) {
    // Uses the three ways to construct a listener: new, new_local and calling the class. An object
    // from new belongs to the script, which has to delete it; the other two are left to the
    // garbage collector.
    ASSERT_EQ(run("adsListener = LuaAdsListener:new(note('result'), note('points'))\n"
                  "ads:setAdsListener(adsListener)\n"
                  "shareListener = LuaShareResultListener:new_local(note('share'))\n"
                  "share:setResultListener(shareListener)\n"
                  "socialListener = LuaSocialResultListener(note('social'))\n"
                  "social:setListener(socialListener)\n"
                  "userListener = LuaUserActionListener:new_local(note('user'))\n"
                  "user:setActionListener(userListener)"),
              "");
    ads.onAdsResult(plugin::kAdsShown, "shown");
    ads.onPlayerGetPoints(25);
    share.onShareResult(plugin::kShareCancel, "cancelled");
    social.onSocialResult(plugin::kAchUnlockSucceed, "unlocked");
    // A null message reaches the script as an empty string and not as nil, which is why the
    // expected text ends in "user 2 " with a trailing space.
    user.onActionResult(plugin::kLogoutSucceed, nullptr);
    EXPECT_EQ(eval("table.concat(got, '; ')"),
              "result 1 shown; points ProtocolAds 25; share 2 cancelled; social 3 unlocked; user 2 ");
    EXPECT_EQ(run("ads:setAdsListener(nil) adsListener:delete()"), "");
    EXPECT_EQ(ads.getAdsListener(), nullptr);
}

TEST_F(ResultListenersTest, TheProtocolHandedToThePointsFunctionIsTheOneThatReported) {
    ASSERT_EQ(run("l = LuaAdsListener:new_local(note('result'), function(p, n) same = rawequal(p, otherAds) end)\n"
                  "otherAds:setAdsListener(l)"),
              "");
    // rawequal compares the userdata itself, so the script must get the very object it knows as
    // otherAds and not a second wrapper for the same pointer.
    otherAds.onPlayerGetPoints(1);
    EXPECT_EQ(eval("same"), "true");
}

TEST_F(ResultListenersTest, DeleteReleasesTheIdsAndLeavesEveryProtocol) {
    ASSERT_EQ(run("l = LuaAdsListener:new(note('result'), note('points'))\n"
                  "ads:setAdsListener(l) otherAds:setAdsListener(l)"),
              "");
    auto* listener = global<LuaAdsListener>("l");
    ASSERT_NE(listener, nullptr);
    // The ids are copied now because the listener is gone after delete(), while the registry can
    // still be asked about them.
    int resultId = listener->getResultHandler(), pointsId = listener->getPointsHandler();
    ASSERT_TRUE(holdsFunction(resultId) && holdsFunction(pointsId));
    // One listener may serve several protocols, and it counts each of them so that it can leave
    // them all when it dies.
    EXPECT_EQ(listener->installedCount(), 2u);

    ASSERT_EQ(run("l:delete()"), "");
    EXPECT_FALSE(holdsFunction(resultId));
    EXPECT_FALSE(holdsFunction(pointsId));
    EXPECT_EQ(ads.getAdsListener(), nullptr);
    EXPECT_EQ(otherAds.getAdsListener(), nullptr);
    // Both protocols report with no listener installed; this must neither crash nor call a script
    // function.
    ads.onAdsResult(plugin::kAdsReceived, "late");
    otherAds.onPlayerGetPoints(3);
    EXPECT_EQ(eval("#got"), "0");
    // The first delete() cleared the script's object, so a second one is a Lua error and not a
    // double free.
    EXPECT_EQ(run("l:delete()"), "invalid 'self' in function 'delete'");
}

TEST_F(ResultListenersTest, ACollectedListenerReceivesNothingAfterwards) {
    // The first two listeners are temporaries that only their protocols point to, and that pointer
    // does not keep them alive. The third is also held by the global keep. A script therefore has
    // to store its listener for as long as it wants reports.
    ASSERT_EQ(run("share:setResultListener(LuaShareResultListener:new_local(note('share')))\n"
                  "user:setActionListener(LuaUserActionListener(note('user')))\n"
                  "keep = LuaSocialResultListener:new_local(note('social'))\n"
                  "social:setListener(keep)\n"
                  "collectgarbage() collectgarbage()"),
              "");
    EXPECT_EQ(share.getResultListener(), nullptr);
    EXPECT_EQ(user.getActionListener(), nullptr);
    EXPECT_NE(social.getListener(), nullptr);  // still referenced
    share.onShareResult(plugin::kShareSuccess, "done");
    user.onActionResult(plugin::kLoginSucceed, "in");
    social.onSocialResult(plugin::kScoreSubmitSucceed, "score");
    EXPECT_EQ(eval("table.concat(got, '; ')"), "social 1 score");
}

TEST_F(ResultListenersTest, ConstructorsTakeLuaFunctionsOnly) {
    // LuaAdsListener needs exactly two functions and the others exactly one. The calls try a
    // missing argument, a nil, a number, a string and one argument too many.
    const char* calls[] = {
        "LuaAdsListener:new(print)",
        "LuaAdsListener:new(print, nil)",
        "LuaAdsListener:new_local(print, 1)",
        "LuaShareResultListener:new(nil)",
        "LuaSocialResultListener:new_local('f')",
        "LuaUserActionListener(print, print)",
    };
    // The message names 'new' for new_local and for the call form as well.
    for (const char* call : calls) EXPECT_THAT(run(call), HasSubstr("error in function 'new'.")) << call;
    // The share listener itself is valid here, so the error comes from the type check in
    // setAdsListener.
    EXPECT_THAT(run("ads:setAdsListener(LuaShareResultListener:new_local(print))"), HasSubstr("error in function 'setAdsListener'."));
}

TEST_F(ResultListenersTest, AProtocolThatDiesFirstIsForgottenByItsListener) {
    // Allocated on the heap so that it can be deleted while its listener is still alive, the
    // reverse of the delete() test.
    auto* gone = new plugin::ProtocolShare("Gone");
    setGlobal("gone", gone, "ProtocolShare");
    ASSERT_EQ(run("l = LuaShareResultListener:new_local(note('share')) gone:setResultListener(l)"), "");
    auto* listener = global<LuaShareResultListener>("l");
    EXPECT_EQ(listener->installedCount(), 1u);
    delete gone;
    // The link is cleared from both ends. If the listener still held the dead protocol, its own
    // later destruction would use freed memory.
    EXPECT_EQ(listener->installedCount(), 0u);
}

// A protocol the plug-in manager deletes is a null object for a script that kept it.
TEST_F(ResultListenersTest, AProtocolThePluginManagerDeletesIsANullObjectForScripts) {
    plugin::PluginManager* manager = plugin::PluginManager::getInstance();
    // The manager calls this factory in loadPlugin, so the object really is a ProtocolAds and the
    // static_cast below is valid.
    manager->registerPlugin("Rewards", [](const std::string& name) { return new plugin::ProtocolAds(name); });
    auto* rewards = static_cast<plugin::ProtocolAds*>(manager->loadPlugin("Rewards"));
    ASSERT_NE(rewards, nullptr);
    // The points report hands the protocol to the script, which keeps it.
    ASSERT_EQ(run("l = LuaAdsListener:new_local(note('result'), function(p, n) kept = p end)\n"
                  "ads:setAdsListener(l)"),
              "");
    // The listener is now installed in two protocols, ads and rewards, and only the second is
    // about to be deleted.
    rewards->setAdsListener(global<LuaAdsListener>("l"));
    rewards->onPlayerGetPoints(10);
    ASSERT_EQ(eval("tolua.type(kept)"), "ProtocolAds");

    // Deletes the protocol while the script still holds it in kept. The next two checks show that
    // the script's object has been cleared, so using it gives a Lua error instead of reaching
    // freed memory.
    manager->unloadPlugin("Rewards");
    EXPECT_EQ(run("kept:setAdsListener(l)"), "invalid 'self' in function 'setAdsListener'");
    EXPECT_EQ(eval("tolua.isnull(kept)"), "true");
    // The listener left the deleted protocol and still serves the live one.
    EXPECT_EQ(global<LuaAdsListener>("l")->installedCount(), 1u);
    ads.onAdsResult(plugin::kAdsShown, "shown");
    // Only the result report appears, because this listener's points function stores its protocol
    // and writes nothing to got.
    EXPECT_EQ(eval("table.concat(got, '; ')"), "result 1 shown");
    // The manager is shared by the whole process, so the factory is removed to keep it out of
    // later tests.
    manager->unregisterPlugin("Rewards");
}

}  // namespace
