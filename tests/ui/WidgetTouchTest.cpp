// MaskLayer and ContainerLayer under injected touches, frame by frame with the
// director's own clock: which touches reach the children, taps against drags, clamping,
// bouncing, flings and pinches.

#include <gtest/gtest.h>

#include "platform/engine/Sprite.h"
#include "tests/ui/WidgetStage.h"
#include "ui/widgets/ContainerLayer.h"
#include "ui/widgets/MaskLayer.h"

using namespace engine;
using testsupport::TouchRecorder;

namespace {

class WidgetTouchTest : public ::testing::Test {
protected:
    void SetUp() override { stage.setUp(); }
    void TearDown() override { stage.tearDown(); }

    // A container layer of 200 x 100 at the origin with one container of the given width
    // (horizontal unless told otherwise), holding a recorder that claims every touch.
    ContainerLayer* containerLayer(float width, bool bounceable = false, int direction = 0) {
        layer = ContainerLayer::create(Size(200, 100));
        content = LayerColor::create(Color4B(0, 0, 255, 255), width, 100);
        item = TouchRecorder::create();
        content->addChild(item);
        layer->addContainer(content, true, true, direction, bounceable, 1.5f, 0.5f, 1, 1);
        stage.scene->addChild(layer);
        return layer;
    }

    testsupport::WidgetStage stage;
    ContainerLayer* layer = nullptr;
    LayerColor* content = nullptr;
    TouchRecorder* item = nullptr;
};

TEST_F(WidgetTouchTest, AMaskLetsThroughOnlyTouchesThatBeginInsideIt) {
    MaskLayer* mask = MaskLayer::create(Size(100, 100));
    mask->setPosition(Point(50, 50));
    TouchRecorder* child = TouchRecorder::create();
    mask->addChild(child);
    stage.scene->addChild(mask);

    stage.drag(1, {Point(10, 10), Point(100, 100), Point(120, 120)});  // begins outside
    EXPECT_EQ(child->seen(), "");
    // Begun inside, its moves and end get through too, even outside the rectangle.
    stage.drag(1, {Point(100, 100), Point(300, 300), Point(310, 310)});
    EXPECT_EQ(child->seen(), "began moved moved ended");
    child->phases.clear();
    mask->setVisible(false);
    stage.drag(1, {Point(100, 100), Point(110, 110)});
    EXPECT_EQ(child->seen(), "");
}

TEST_F(WidgetTouchTest, ATapReachesTheChildAndADragCancelsIt) {
    struct Case {
        float distance;  // 7/160 inch is 7 points here
        const char* child;
        float contentX;
    };
    for (Case c : {Case{6.5f, "began moved ended", 0}, Case{7.5f, "began cancelled", -20}}) {
        SCOPED_TRACE(c.distance);
        stage.scene->removeAllChildren();
        containerLayer(600);
        // The move that passes the threshold only starts the drag; the next one scrolls.
        float x = 100 - c.distance;
        stage.down(1, 100, 50);
        stage.move(1, x, 50);
        if (c.distance > 7) stage.move(1, x - 20, 50);
        stage.up(1, c.distance > 7 ? x - 20 : x, 50);
        EXPECT_EQ(item->seen(), c.child);
        EXPECT_FLOAT_EQ(content->getPosition().x, c.contentX);
    }
}

// The drag limits a non-bounceable container with its unscaled width; the fling's stop
// test and the relocation use the scaled one (minContainerOffset).
TEST_F(WidgetTouchTest, DraggingClampsAHorizontalContainerWithItsUnscaledWidth) {
    struct Case {
        float scale;
        float minOffset;
    };
    for (Case c : {Case{1, -400}, Case{2, -1000}}) {
        SCOPED_TRACE(c.scale);
        stage.scene->removeAllChildren();
        containerLayer(600);
        content->setScale(c.scale);
        content->setPosition(Point(0, 0));
        stage.drag(1, {Point(100, 50), Point(110, 50), Point(180, 50)});  // to the right: held at 0
        EXPECT_FLOAT_EQ(content->getPosition().x, 0);
        stage.tick(1.0f / 60, 30);
        stage.drag(1, {Point(190, 50), Point(180, 50), Point(-900, 50)});
        EXPECT_FLOAT_EQ(content->getPosition().x, -400);  // view width less the unscaled width
        EXPECT_FLOAT_EQ(layer->minContainerOffset(content).x, c.minOffset);
        // The fling holds it there until it has slowed down (or, scaled to 1, stops at
        // once: its new place lies past the scaled bound).
        EXPECT_TRUE(layer->isFlinging());
        stage.tick(1.0f / 60, 200);
        EXPECT_FLOAT_EQ(content->getPosition().x, -400);
        EXPECT_FALSE(layer->isFlinging());
    }
}

TEST_F(WidgetTouchTest, ABounceableContainerSpringsBackAfterRelease) {
    containerLayer(600, true);
    stage.down(1, 50, 50);
    stage.move(1, 60, 50);
    stage.move(1, 140, 50);
    EXPECT_FLOAT_EQ(content->getPosition().x, 80);  // dragged past its range
    stage.up(1, 140, 50);
    stage.tick(1.0f / 60, 3);
    EXPECT_GT(content->getPosition().x, 0);
    stage.tick(1.0f / 60, 9);  // 0.15 s
    EXPECT_FLOAT_EQ(content->getPosition().x, 0);
}

TEST_F(WidgetTouchTest, AFlingOfANarrowContainerStaysBetweenZeroAndTheSpareWidth) {
    containerLayer(50);
    // The move that starts the drag: x = 0 lies below the lower bound 200 - 50, so the
    // container goes there, and that step is the fling's speed.
    stage.down(1, 50, 50);
    stage.move(1, 60, 50);
    EXPECT_FLOAT_EQ(content->getPosition().x, 150);
    stage.up(1, 60, 50);
    stage.tick(1.0f / 60, 2);  // the first fling step: 300, held at 150
    EXPECT_FLOAT_EQ(content->getPosition().x, 150);
    stage.tick(1.0f / 60, 20);  // then back to the end of its offset range, 0
    EXPECT_FLOAT_EQ(content->getPosition().x, 0);
}

TEST_F(WidgetTouchTest, PinchingToTwiceTheDistanceDoublesTheScaleUpToTheMaximum) {
    containerLayer(600);
    stage.down(1, 50, 50);
    stage.down(2, 100, 50);
    stage.move(2, 150, 50);
    EXPECT_FLOAT_EQ(content->getScaleX(), 1.5f);  // 2, held at the maximum
    layer->removeContainer(content);
    content = LayerColor::create(Color4B(0, 0, 255, 255), 600, 100);
    layer->addContainer(content, true, true, 0, false, 3.0f, 0.5f, 1, 1);
    stage.move(2, 150, 50);
    EXPECT_FLOAT_EQ(content->getScaleX(), 2);
    stage.move(2, 150, 50);
    EXPECT_FLOAT_EQ(content->getScaleX(), 3);  // 4, held at the maximum
    stage.up(1, 50, 50);
    stage.up(2, 150, 50);
    EXPECT_EQ(layer->getFollowedTouchCount(), 0u);
}

TEST_F(WidgetTouchTest, AThirdFingerIsFollowedAndAFourthRefused) {
    containerLayer(600);
    for (int id = 1; id <= 4; ++id) stage.down(id, 20.0f * id, 50);
    EXPECT_EQ(layer->getFollowedTouchCount(), 3u);
    EXPECT_EQ(item->seen(), "began began began");
}

TEST_F(WidgetTouchTest, CancelledTouchesAreDroppedLikeEndedOnes) {
    containerLayer(600);
    for (int id = 1; id <= 3; ++id) {
        stage.down(id, 100, 50);
        stage.move(id, 110, 50);
        stage.cancel(id, 110, 50);
    }
    EXPECT_EQ(layer->getFollowedTouchCount(), 0u);
    EXPECT_FALSE(layer->isTouchMoved());
    EXPECT_FALSE(layer->isFlinging());  // a cancel never flings
    stage.drag(4, {Point(100, 50), Point(90, 50), Point(60, 50)});
    EXPECT_FLOAT_EQ(content->getPosition().x, -30);
}

TEST_F(WidgetTouchTest, HidingTheLayerDuringADragForgetsItsTouches) {
    containerLayer(600);
    stage.down(1, 100, 50);
    stage.move(1, 90, 50);
    EXPECT_TRUE(layer->isTouchMoved());
    layer->setVisible(false);
    EXPECT_EQ(layer->getFollowedTouchCount(), 0u);
    EXPECT_FALSE(layer->isDragging());
    stage.up(1, 90, 50);
    layer->setVisible(true);
    stage.drag(2, {Point(100, 50), Point(90, 50), Point(80, 50)});
    EXPECT_FLOAT_EQ(content->getPosition().x, -10);
}

TEST_F(WidgetTouchTest, ItemsOutsideTheLayerAreNotOfferedTouches) {
    containerLayer(600);
    item->removeFromParent();
    TouchRecorder* far = TouchRecorder::create();
    far->setContentSize(Size(100, 100));
    far->setPosition(Point(400, 0));  // in the container, outside the layer's bounds
    content->addChild(far);
    stage.drag(1, {Point(50, 50), Point(50, 50)});
    EXPECT_EQ(far->seen(), "");
    content->setPosition(Point(-350, 0));  // scrolled into view
    stage.drag(1, {Point(60, 50), Point(60, 50)});
    EXPECT_EQ(far->seen(), "began moved ended");
}

TEST_F(WidgetTouchTest, RemovingContainersKeepsTheListAndTheChildrenInStep) {
    containerLayer(600);
    Node* stranger = Node::create();
    layer->removeContainer(stranger);  // not a container: nothing changes
    EXPECT_EQ(layer->getContainerCount(), 1u);
    EXPECT_EQ(layer->getContainer(0), content);
    EXPECT_EQ(layer->getContainer(1), nullptr);
    // A container taken away as a plain child takes its record with it.
    content->removeFromParent();
    EXPECT_EQ(layer->getContainerCount(), 0u);
    stage.drag(1, {Point(100, 50), Point(90, 50), Point(80, 50)});
    stage.tick(1.0f / 60, 5);
    EXPECT_EQ(layer->getFollowedTouchCount(), 0u);
}

}  // namespace
