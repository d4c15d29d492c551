// The engine's own classes from scripts.

#include <gtest/gtest.h>

#include "platform/engine/Director.h"
#include "platform/engine/Layer.h"
#include "tests/support/ScriptEngineFixture.h"

using namespace engine;

namespace {

// Drives the engine's classes from script chunks and checks the outcome on both sides: C++ reads
// back the objects a script built, and eval reads the script globals that an earlier run left
// behind. Frames are advanced by hand with mainLoop between chunks, because starting a scene and
// ticking a timer are work of the frame and not of the script call. Handlers record into globals,
// which a later eval compares.
class EngineBindingTest : public testsupport::ScriptEngineFixture {};

TEST_F(EngineBindingTest, ScriptsBuildAndRunAScene) {
    ASSERT_EQ(run("scene = Scene:create() layer = Layer:create() "
                  "scene:addChild(layer, 2, 7) "
                  "Director:getInstance():runWithScene(scene)"),
              "");
    Director::getInstance()->mainLoop();
    Scene* running = Director::getInstance()->getRunningScene();
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->getChildrenCount(), 1u);
    EXPECT_EQ(running->getChildByTag(7)->getZOrder(), 2);
    // rawequal skips metamethods, so this holds only if the director's getter pushes the very
    // userdata the script already has.
    EXPECT_EQ(eval("rawequal(Director:getInstance():getRunningScene(), scene)"), "true");
    EXPECT_EQ(eval("rawequal(scene:getChildByTag(7), layer)"), "true");
    EXPECT_EQ(eval("tolua.type(layer:getParent())"), "Scene");
    EXPECT_EQ(eval("layer:isRunning()"), "true");
    // The scene survives the frame's pool drain because the director holds it.
    EXPECT_EQ(eval("scene:getReferenceCount()"), "2");
}

TEST_F(EngineBindingTest, SetPositionTakesAPointOrTwoNumbers) {
    // a is read before the second setPosition and must still be 1,2 afterwards, so getPosition has
    // to hand out a copy and not a view of the node.
    ASSERT_EQ(run("n = Node:create() n:setPosition(1, 2) a = n:getPosition() "
                  "n:setPosition(Point(3, 4)) b = n:getPosition()"),
              "");
    EXPECT_EQ(eval("a.x .. ',' .. a.y .. ' ' .. b.x .. ',' .. b.y"), "1,2 3,4");
    // The (x, y) form fails first and hands over; the error is the point form's.
    EXPECT_EQ(run("n:setPosition('a')"),
              "error in function 'setPosition'.\n     argument #2 is 'string'; 'const Point' expected.\n");
    EXPECT_EQ(run("n:setPosition(nil)"),
              "error in function 'setPosition'.\n     argument #2 is 'nil'; '[not nil]' expected.\n");
}

TEST_F(EngineBindingTest, ValueTypesConvertTheirFields) {
    // Color3B channels are clamped to 0..255 and cut to whole numbers: 300 gives 255, -5 gives 0
    // and 2.9 gives 2.
    expectValues({
        {"Point(1.5, 2).x + Point(1.5, 2).y", "3.5"},
        {"Point().x", "0"},
        {"Size:new_local(3, 4).height", "4"},
        {"Color3B(300, -5, 2.9).r .. ' ' .. Color3B(300, -5, 2.9).g .. ' ' .. Color3B(300, -5, 2.9).b", "255 0 2"},
        {"Color4F(0.5, 0, 0, 1).r", "0.5"},
        {"Rect(1, 2, 10, 20):getMaxX() .. ' ' .. Rect(1, 2, 10, 20):getMaxY()", "11 22"},
        {"Rect(0, 0, 10, 10):containsPoint(Point(5, 5))", "true"},
        {"Rect(0, 0, 10, 10):intersectsRect(Rect(20, 20, 1, 1))", "false"},
    });
    EXPECT_EQ(run("p = Point(1, 2) p.x = 'left'"),
              "invalid type in variable assignment.\n     value is 'string'; 'number' expected.\n");
    // The class table is argument #1 and x is #2, so the absent y is reported as #3.
    EXPECT_EQ(run("Point(1)"), "error in function 'new_local'.\n     argument #3 is '[no object]'; 'number' expected.\n");
}

TEST_F(EngineBindingTest, NodeHandlersSeeLifecycleEvents) {
    ASSERT_EQ(run("events = {} scene = Scene:create() Director:getInstance():runWithScene(scene)"), "");
    // The scene must already be running when the node is added, since the enter events come from
    // joining a running parent.
    Director::getInstance()->mainLoop();
    ASSERT_EQ(run("n = Node:create() n:registerScriptHandler(function(e) events[#events + 1] = e end) "
                  "scene:addChild(n) n:removeFromParent()"),
              "");
    EXPECT_EQ(eval("table.concat(events, ' ')"), "enter enterTransitionFinish exit cleanup");
}

TEST_F(EngineBindingTest, ScriptTimersTickWithTheScheduler) {
    ASSERT_EQ(run("ticks = 0 scheduler = Director:getInstance():getScheduler() "
                  "entry = scheduler:scheduleScriptFunc(function(dt) ticks = ticks + 1 end, 0, false)"),
              "");
    Director::getInstance()->mainLoop();
    Director::getInstance()->mainLoop();
    // Two frames are run but no exact count is required, so the test does not fix the frame on
    // which a new timer first fires.
    EXPECT_EQ(eval("ticks > 0"), "true");
    ASSERT_EQ(run("before = ticks scheduler:unscheduleScriptEntry(entry)"), "");
    Director::getInstance()->mainLoop();
    EXPECT_EQ(eval("ticks == before"), "true");
}

}  // namespace
