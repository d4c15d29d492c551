// Touches on the demo's Flash screen reaching Lua: listeners of the button's mouse
// events, in the capture phase and at the target, and a click listener that loads
// another movie in place of the one being touched.

#include <gtest/gtest.h>

#include <string>

#include "swf/host/SwfRootLayer.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/RenderFX.h"
#include "swf/runtime/SpriteInstance.h"
#include "tests/support/FlashDemoMovie.h"
#include "tests/support/Files.h"
#include "tests/support/ScriptEngineFixture.h"
#include "tests/support/TempDir.h"

using namespace testsupport;

namespace {

class LuaSwfInputTest : public ScriptEngineFixture {
protected:
    void SetUp() override {
        ScriptEngineFixture::SetUp();
        writeFile(dir.file("flash.swf"), flashDemoMovie());
        writeFile(dir.file("next.swf"), flashDemoMovie());
        ASSERT_EQ(run("layer = swf.SwfRootLayer:create() layer:retain() layer:LoadRootSWF('" + dir.file("flash.swf") +
                      "') root = layer:GetRootSprite() button = root:getChildByName('btnOk') "
                      "lamp = tolua.cast(root:getChildByName('lamp'), 'SpriteInstance') log = {}"),
                  "");
        layer = global<swf::SwfRootLayer>("layer");
        ASSERT_NE(nullptr, layer);
        layer->GetRoot()->update(0.1f);
    }
    void TearDown() override {
        run("if layer then layer:release() end layer = nil collectgarbage()");
        ScriptEngineFixture::TearDown();
    }

    // A press and a release on the button's middle, in movie pixels (the root's screen
    // space is the movie's here).
    void tapButton() {
        using L = FlashDemoLayout;
        swf::RenderFX::Cursor cursor(L::kButtonX + L::kButtonWidth / 2, L::kButtonY + L::kButtonHeight / 2, true);
        layer->GetRoot()->updateCursor(cursor, 0);
        cursor.pressed = false;
        layer->GetRoot()->updateCursor(cursor, 0);
    }

    TempDir dir;
    swf::SwfRootLayer* layer = nullptr;
};

}  // namespace

TEST_F(LuaSwfInputTest, TheButtonsMouseEventsReachLuaListeners) {
    ASSERT_EQ(run("function note(where) return function(name, wrapper) local e = wrapper:getASEvent() "
                  "log[#log + 1] = where .. ':' .. name .. ':' .. e:getType() end end "
                  "for _, type in ipairs({'mouseDown', 'mouseUp', 'click'}) do "
                  "button:addEventListener(type, note('button'), false, 0) end "
                  "root:addEventListener('click', note('root capture'), true, 0) "
                  "root:addEventListener('click', note('root'), false, 0) "
                  "button:addEventListener('click', function() lamp:gotoLabeledFrame('on') end, false, 0)"),
              "");
    tapButton();
    EXPECT_EQ(eval("table.concat(log, ' ')"),
              "button:Swf Event:mouseDown button:Swf Event:mouseUp root capture:Swf Event:click "
              "button:Swf Event:click root:Swf Event:click");
    EXPECT_EQ(eval("lamp:getCurrentFrame()"), "1");
}

TEST_F(LuaSwfInputTest, AClickListenerLoadsAnotherMovieInPlaceOfTheTouchedOne) {
    ASSERT_EQ(run("loads = 0 button:addEventListener('click', function() loads = loads + 1 "
                  "layer:LoadRootSWF('" + dir.file("next.swf") + "') end, false, 0)"),
              "");
    swf::weak_ptr<swf::Player> first = layer->GetRoot()->getPlayer();
    tapButton();
    EXPECT_EQ(eval("loads"), "1");
    EXPECT_EQ(nullptr, first.get_ptr());
    // The new movie plays and takes touches; the old one's listener is gone with it.
    ASSERT_NE(nullptr, layer->GetRoot()->getRoot());
    for (int i = 0; i < 5; ++i) layer->GetRoot()->update(1.0f / 30);
    swf::Character* button = layer->GetRoot()->findTarget("btnOk");
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(0, button->getCurrentFrame());
    tapButton();
    EXPECT_EQ(eval("loads"), "1");
    EXPECT_EQ(2, button->getCurrentFrame());  // "released"
    for (int i = 0; i < 5; ++i) layer->GetRoot()->update(1.0f / 30);
    EXPECT_EQ(3, button->getCurrentFrame());
}
