// How long what scripts touch of the Flash player lives, in a scene of a real 480 x 320
// GLES2 view (Mesa, surfaceless): a layer that its own movie's listener takes out of the
// scene, objects that scripts keep past their player, and what scripts own of what they
// made, up to the end of their Lua state.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/GLView.h"
#include "swf/core/Character.h"
#include "swf/core/CharacterDef.h"
#include "swf/core/Library.h"
#include "swf/core/WeakPtr.h"
#include "swf/host/SwfRootLayer.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/RenderFX.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/SpriteInstance.h"
#include "tests/support/Files.h"
#include "tests/support/FlashDemoMovie.h"
#include "tests/support/ScriptEngineFixture.h"
#include "tests/support/TempDir.h"

using namespace testsupport;

namespace {

class LuaSwfLifetimeTest : public ScriptEngineFixture {
protected:
    void SetUp() override {
        ScriptEngineFixture::SetUp();
        view = engine::GLView::sharedView();
        ASSERT_TRUE(view->isReady()) << "no GL context: Mesa EGL is installed by scripts/setup";
        view->setFrameSize(480, 320);
        view->setDesignResolutionSize(480, 320, engine::ResolutionPolicy::ExactFit);
        director = engine::Director::getInstance();
        director->setOpenGLView(view);
        director->setClock([this] { return m_frames / 30.0; });
        writeFile(dir.file("flash.swf"), flashDemoMovie());
    }
    void TearDown() override {
        if (director) director->setClock(nullptr);
        ScriptEngineFixture::TearDown();
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            ++m_frames;
            director->mainLoop();
        }
    }

    std::string path(const char* name) { return dir.file(name); }

    TempDir dir;
    engine::GLView* view = nullptr;
    engine::Director* director = nullptr;

private:
    int m_frames = 0;
};

// The movie's frame listener takes the layer out of the running scene at its second
// frame: the layer draws that frame to its end, then goes with the frame's pool, and with
// it the library it started.
TEST_F(LuaSwfLifetimeTest, AListenerTakesItsOwnLayerOutOfTheSceneMidFrame) {
    for (const char* removal : {"layer:removeFromParent()", "scene:removeAllChildren()"}) {
        ASSERT_EQ(run("scene = Scene:create() layer = swf.SwfRootLayer:create() scene:addChild(layer) "
                      "layer:LoadRootSWF('" + path("flash.swf") + "') advances = 0 "
                      "layer:GetRootSprite():addEventListener('enterFrame', function() "
                      "advances = advances + 1 if advances == 2 then " + removal + " end end) "
                      "Director:getInstance():replaceScene(scene)"),
                  "")
            << removal;
        frames(4);
        EXPECT_EQ(eval("advances"), "2") << removal;
        EXPECT_EQ(nullptr, swf::getDefaultContext()) << removal;
        ASSERT_EQ(run("layer = nil scene = nil collectgarbage()"), "");
    }
}

// Values and userdata a script kept of the first movie's objects, the clip a value holds
// among them, after another movie took the layer: the objects answer as ended, the values
// as undefined; a text the script read before is its own.
TEST_F(LuaSwfLifetimeTest, WhatScriptsKeepOfAPlayerAnswersAsEndedOnceItGoes) {
    writeFile(dir.file("next.swf"), flashDemoMovie());
    ASSERT_EQ(run("layer = swf.SwfRootLayer:create() layer:retain() layer:LoadRootSWF('" + path("flash.swf") + "') "
                  "root = layer:GetRootSprite() marker = root:getChildByName('marker') "
                  "kept = swf.ASValue:new() marker:getStandardMember(swf.M_PARENT, kept) "
                  "name = swf.ASValue() marker:getStandardMember(swf.M_NAME, name) "
                  "layer:LoadRootSWF('" + path("next.swf") + "')"),
              "");
    ASSERT_EQ(eval("layer:GetRootSprite():getChildByName('marker'):getName()"), "marker");
    expectValues({
        {"kept:getMember('marker', swf.ASValue())", "false"},
        {"kept:isUndefined()", "true"},
        {"(function() local copy = swf.ASValue() kept:setMember('x', copy) return copy:isUndefined() end)()", "true"},
        {"name:toCStr()", "marker"},
    });
    const Expectation calls[] = {
        {"root:getName()", "invalid 'self' in function 'getName'"},
        {"root:getChildByName('marker')", "invalid 'self' in function 'getChildByName'"},
        {"marker:getName()", "invalid 'self' in function 'getName'"},
    };
    for (const Expectation& call : calls) EXPECT_EQ(error(call.code), call.expected) << call.code;
    ASSERT_EQ(run("layer:release() layer = nil"), "");
}

// A bitmap that createBitmapCharacter made is the script's, as an uninserted definition
// is: dropRef gives back what the script held, and the bitmap goes.
TEST_F(LuaSwfLifetimeTest, ABitmapAScriptMadeIsTheScriptsToDrop) {
    const std::vector<uint8_t> rgba(4 * 2 * 4, 200);
    ASSERT_TRUE(engine::writePng(path("button.png"), rgba.data(), 4, 2));
    ASSERT_EQ(run("layer = swf.SwfRootLayer:create() layer:retain() layer:LoadRootSWF('" + path("flash.swf") + "') "
                  "bitmap, width, height = layer:GetRoot():getPlayer():createBitmapCharacter(layer:GetRootSprite(), "
                  "'button', '" + path("button.png") + "', 1, 1, 0)"),
              "");
    EXPECT_EQ(eval("tolua.type(bitmap) .. ' ' .. width .. 'x' .. height"), "BitmapCharacter 4x2");
    swf::weak_ptr<swf::CharacterDef> bitmap = global<swf::CharacterDef>("bitmap");
    ASSERT_NE(nullptr, bitmap.get_ptr());
    EXPECT_EQ(1, bitmap->getRefCount());
    ASSERT_EQ(run("bitmap:addRef() bitmap:dropRef()"), "");
    EXPECT_EQ(1, bitmap->getRefCount());
    ASSERT_EQ(run("bitmap:dropRef()"), "");
    EXPECT_EQ(nullptr, bitmap.get_ptr());
    EXPECT_EQ(error("bitmap:dropRef()"), "invalid 'self' in function 'dropRef'");
    ASSERT_EQ(run("layer:release() layer = nil"), "");
}

// What the scripts of a Lua state own outright (values made by new, definitions they
// loaded or took references on, bitmaps they made) goes when the state closes, while the
// layer that code holds plays on.
TEST_F(LuaSwfLifetimeTest, WhatAStateOwnsGoesWhenItCloses) {
    const std::vector<uint8_t> rgba(4 * 2 * 4, 200);
    ASSERT_TRUE(engine::writePng(path("button.png"), rgba.data(), 4, 2));
    writeFile(dir.file("library.swf"), flashDemoMovie());
    swf::SwfRootLayer* layer = swf::SwfRootLayer::create();
    layer->retain();
    layer->LoadRootSWF(path("flash.swf").c_str());
    ASSERT_NE(nullptr, layer->GetRootSprite());
    tolua_pushusertype(L, layer, "SwfRootLayer");
    lua_setglobal(L, "layer");
    ASSERT_EQ(run("root = layer:GetRootSprite() "
                  "def = layer:LoadSWFMD('" + path("library.swf") + "', nil) def:addRef() "
                  "clip = root:add_empty_movieclip('held', 7) owned = swf.ASValue:new() "
                  "clip:add_empty_movieclip('inner', 1):getStandardMember(swf.M_PARENT, owned) root:removeChild(clip) "
                  "bitmap = layer:GetRoot():getPlayer():createBitmapCharacter(root, 'button', '" + path("button.png") +
                  "', 1, 1, 0)"),
              "");
    swf::weak_ptr<swf::CharacterDef> def = global<swf::CharacterDef>("def");
    swf::weak_ptr<swf::Character> clip = global<swf::Character>("clip");
    swf::weak_ptr<swf::CharacterDef> bitmap = global<swf::CharacterDef>("bitmap");
    ASSERT_NE(nullptr, def.get_ptr());
    EXPECT_EQ(2, def->getRefCount());
    ASSERT_NE(nullptr, clip.get_ptr());
    ASSERT_NE(nullptr, bitmap.get_ptr());

    delete luaEngine;
    luaEngine = nullptr;
    L = nullptr;
    EXPECT_EQ(nullptr, def.get_ptr());
    EXPECT_EQ(nullptr, bitmap.get_ptr());
    swf::Player* player = layer->GetRoot()->getPlayer();
    layer->GetRoot()->getRoot()->beginCollection();
    player->finishCollection();
    EXPECT_EQ(nullptr, clip.get_ptr());
    layer->GetRoot()->update(0.1f);
    ASSERT_NE(nullptr, layer->GetRootSprite());
    layer->release();
}

}  // namespace
