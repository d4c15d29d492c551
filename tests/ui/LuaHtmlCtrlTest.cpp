// The Lua class HtmlCtrl, and lua tags calling script functions.

#include <gtest/gtest.h>

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Layer.h"
#include "tests/support/ScriptEngineFixture.h"
#include "ui/html/HtmlBlockCells.h"
#include "ui/html/HtmlCtrl.h"
#include "ui/html/HtmlLeafCells.h"
#include "ui/html/HtmlPage.h"

namespace {

class LuaHtmlCtrlTest : public testsupport::ScriptEngineFixture {};

TEST_F(LuaHtmlCtrlTest, ScriptsMakeRichTextAndWritingTextLaysOutAgain) {
    ASSERT_EQ(run("h = HtmlCtrl:create('<font>one</font>') h:retain() line = h.Height"), "");
    EXPECT_EQ(eval("tolua.type(h)"), "HtmlCtrl");
    EXPECT_EQ(eval("h.Text"), "<font>one</font>");
    EXPECT_EQ(eval("h.AutoBreak"), "true");
    EXPECT_EQ(eval("h.Width > 0 and line > 0"), "true");
    EXPECT_EQ(eval("h:getContentSize().width == h.Width"), "true");
    // Writing Text parses again at the current content width.
    ASSERT_EQ(run("h:setContentSize(Size(200, 400)) h.Text = '<font>many words that cannot fit into two hundred points</font>'"), "");
    EXPECT_EQ(eval("h.Height >= 3 * line"), "true");
    ASSERT_EQ(run("h.AutoBreak = false"), "");
    EXPECT_EQ(eval("h.Height >= 3 * line"), "true");  // only the next Text lays out
    ASSERT_EQ(run("h.Text = h.Text"), "");
    EXPECT_EQ(eval("h.Height == line"), "true");
    // A NodeRGBA: colour and opacity.
    ASSERT_EQ(run("h:setOpacity(100) h:setColor(Color3B(1, 2, 3))"), "");
    EXPECT_EQ(eval("h:getOpacity() .. ' ' .. h:getDisplayedColor().b"), "100 3");
    ASSERT_EQ(run("h:release()"), "");
}

TEST_F(LuaHtmlCtrlTest, ALuaTagCallsAFunctionToStringIdAndTakesItsNode) {
    ASSERT_EQ(run("made = 0 "
                  "f = functionToString(function() made = made + 1 "
                  "  local n = Node:create() n:setContentSize(Size(50, 30)) return n end) "
                  "h = HtmlCtrl:create('<lua create=\"' .. f .. '\"/>') h:retain() "
                  "w = HtmlCtrl:create('<lua create=\"' .. f .. '\" width=\"80\"/>')"),
              "");
    EXPECT_EQ(eval("h.Width .. 'x' .. h.Height"), "50x30");
    EXPECT_EQ(eval("h:getChildrenCount()"), "1");
    EXPECT_EQ(eval("w.Width .. 'x' .. w.Height"), "80x30");
    EXPECT_EQ(eval("made"), "2");
    // Each new text calls again; the old cell's node leaves the control.
    ASSERT_EQ(run("h.Text = h.Text"), "");
    EXPECT_EQ(eval("made .. ' ' .. h:getChildrenCount()"), "3 1");
    ASSERT_EQ(run("h:release()"), "");
}

TEST_F(LuaHtmlCtrlTest, OtherHandlerIdsAreRefused) {
    // A touch handler's id is one less than the next functionToString id: markup from
    // outside could name it, and must not call it.
    ASSERT_EQ(run("called = false "
                  "layer = Layer:create() layer:registerScriptTouchHandler(function() called = true return true end) "
                  "f = tonumber(functionToString(function() return Node:create() end)) "
                  "h = HtmlCtrl:create('<lua create=\"' .. (f - 1) .. '\"/><lua create=\"99999\"/>')"),
              "");
    EXPECT_EQ(eval("called"), "false");
    EXPECT_EQ(eval("h.Width .. 'x' .. h.Height"), "0x0");
    EXPECT_EQ(eval("h:getChildrenCount()"), "0");
    int touchId = 0;
    for (const std::string& line : logLines)
        if (line.find("not issued by functionToString") != std::string::npos) ++touchId;
    EXPECT_EQ(touchId, 2);
    EXPECT_TRUE(logged("HtmlTagHandlerLuaNode: handler 99999 was not issued by functionToString; refused"));
    // The refused id is not released with the control: the touch handler still works.
    ASSERT_EQ(run("h = nil"), "");
    engine::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(eval("type(tolua)"), "table");
}

TEST_F(LuaHtmlCtrlTest, FunctionsThatGiveNoNodeLeaveAnEmptyCell) {
    ASSERT_EQ(run("s = functionToString(function() return 'text' end) "
                  "e = functionToString(function() error('broken') end) "
                  "two = functionToString(function() return Node:create(), Node:create() end) "
                  "h = HtmlCtrl:create('<lua create=\"' .. s .. '\"/><lua create=\"' .. e .. '\" height=\"7\"/>"
                  "<lua create=\"' .. two .. '\"/>')"),
              "");
    EXPECT_EQ(eval("h.Width .. 'x' .. h.Height"), "0x7");
    EXPECT_EQ(eval("h:getChildrenCount()"), "0");
    EXPECT_TRUE(logged("[LUA ERROR] error in HtmlTagHandlerLuaNode.\n     result is 'string'; 'Node' expected."));
    EXPECT_EQ(countLogged("[LUA ERROR] [string"), 1u);  // the error of the failing function
}

// A frame draws only the part of the page that shows, but a script's node far down the page
// is put in its place all the same: the scene draws it, wherever it is.
TEST_F(LuaHtmlCtrlTest, ALuaNodeOutsideWhatShowsIsPlacedToo) {
    engine::GLView* view = engine::GLView::sharedView();
    ASSERT_TRUE(view->isReady());
    view->setFrameSize(200, 100);
    view->setDesignResolutionSize(200, 100, engine::ResolutionPolicy::ExactFit);
    engine::Director::getInstance()->setOpenGLView(view);
    ASSERT_EQ(run("f = functionToString(function() local n = Node:create() n:setContentSize(Size(50, 30)) return n end) "
                  "h = HtmlCtrl:create('') h:setContentSize(Size(200, 100)) "
                  "h.Text = string.rep('<font>line</font><br/>', 300) .. '<lua create=\"' .. f .. '\"/>' "
                  "h:setPosition(Point(100, 50)) scene = Scene:create() scene:addChild(h)"),
              "");
    auto* ctrl = global<HtmlCtrl>("h");
    ASSERT_NE(ctrl, nullptr);
    engine::Director::getInstance()->runWithScene(global<engine::Scene>("scene"));
    engine::Director::getInstance()->mainLoop();
    ASSERT_FALSE(ctrl->getAtlases().empty());
    EXPECT_LT(ctrl->getDrawnArea().bottom, 1000);

    HtmlLuaNodeCell* cell = nullptr;
    for (HtmlCell* c = ctrl->getPage()->getCellTree()->getFirstChild(); c; c = c->getNext())
        if (auto* lua = dynamic_cast<HtmlLuaNodeCell*>(c)) cell = lua;
    ASSERT_NE(cell, nullptr);
    int x = 0, y = 0;
    cell->getAbsPos(x, y);
    ASSERT_GT(y, 5000);
    EXPECT_EQ(cell->getNode()->getPosition(), engine::Point(static_cast<float>(x), static_cast<float>(100 - y - 30)));
}

// A function of a lua tag may make rich text itself: that parse runs inside the outer one.
TEST_F(LuaHtmlCtrlTest, ALuaTagMayMakeRichText) {
    ASSERT_EQ(run("f = functionToString(function() return HtmlCtrl:create('<font>inner</font>') end) "
                  "inner = HtmlCtrl:create('<font>inner</font>') "
                  "h = HtmlCtrl:create('<font>a</font><lua create=\"' .. f .. '\"/><font>b</font>')"),
              "");
    EXPECT_EQ(eval("h:getChildrenCount()"), "1");
    EXPECT_EQ(eval("h.Height == inner.Height"), "true");
    EXPECT_EQ(eval("h.Width > inner.Width"), "true");
}

TEST_F(LuaHtmlCtrlTest, ArgumentAndSelfErrors) {
    expectRuns({
        {"HtmlCtrl:create()", "error in function 'create'.\n     argument #2 is '[no object]'; 'string' expected.\n"},
        {"HtmlCtrl:create({})", "error in function 'create'.\n     argument #2 is 'table'; 'string' expected.\n"},
        {"HtmlCtrl:create('a').Text = {}", "invalid type in variable assignment.\n     value is 'table'; 'string' expected.\n"},
        {"HtmlCtrl:create('a').AutoBreak = 1",
         "invalid type in variable assignment.\n     value is 'number'; 'boolean' expected.\n"},
        {"HtmlCtrl:create('a').Width = 1", "attempt to assign the read-only variable 'Width'"},
    });

    // A control that died: its userdata holds null.
    ASSERT_EQ(run("d = HtmlCtrl:create('x')"), "");
    engine::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(run("return d.Text"), "invalid 'self' in accessing variable 'Text'");
    EXPECT_EQ(run("d.Text = 'y'"), "invalid 'self' in accessing variable 'Text'");
    EXPECT_EQ(run("d:initWithText('y')"), "invalid 'self' in function 'initWithText'");
}

TEST_F(LuaHtmlCtrlTest, NewNewLocalAndDelete) {
    ASSERT_EQ(run("n = HtmlCtrl:new() ok = n:initWithText('<font>ab</font>') "
                  "n:setContentSize(Size(100, 100)) n.Text = '<font>abc</font>'"),
              "");
    EXPECT_EQ(eval("ok"), "true");
    EXPECT_EQ(eval("n.Width > 0"), "true");
    engine::AutoreleasePool::getInstance()->clear();  // new is not autoreleased
    EXPECT_EQ(eval("n.Text"), "<font>abc</font>");
    ASSERT_EQ(run("n:delete()"), "");
    EXPECT_EQ(run("return n.Text"), "invalid 'self' in accessing variable 'Text'");
    // A deleted node that the scene still holds lives on.
    ASSERT_EQ(run("parent = Node:create() parent:retain() m = HtmlCtrl:new() parent:addChild(m) m:delete()"), "");
    EXPECT_EQ(eval("parent:getChildrenCount()"), "1");
    EXPECT_EQ(eval("m.Text"), "");
    ASSERT_EQ(run("parent:release() l = HtmlCtrl:new_local() l:initWithText('z')"), "");
    EXPECT_EQ(eval("l.Text"), "z");
}

}  // namespace
