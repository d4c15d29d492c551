// How long what scripts touch of the Flash player lives, in a scene of a real 480 x 320
// GLES2 view (Mesa, surfaceless): a layer that its own movie's listener takes out of the
// scene, objects that scripts keep past their player, and what scripts own of what they
// made, up to the end of their Lua state.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/GLView.h"
#include "swf/core/Library.h"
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

}  // namespace
