// Dragging: the grab offset, the centre lock, the bounds and a scaled parent.

#include <gtest/gtest.h>

#include "swf/runtime/Root.h"
#include "swf/runtime/SpriteInstance.h"
#include "tests/support/swf/PlayerFixture.h"

using namespace swf;

namespace {

// Drags a clip inside a small tree of root, movie and clip, and reads where it ends up. A drag
// starts through the root, but the clip moves when it is advanced: moveTo therefore reports the
// mouse first, advances the clip next and then returns the position in its matrix. The grab offset
// is likewise taken at the first advance after the start, from the mouse and clip positions at
// that time.
class MouseDrag : public swftest::PlayerFixture {
protected:
    // The base goes first because the objects below are built with its player.
    void SetUp() override {
        swftest::PlayerFixture::SetUp();
        m_root = new Root(player());
        m_movie = new SpriteInstance(player(), nullptr, nullptr, -1);
        m_root->setRootMovie(m_movie.get_ptr());
        m_clip = new SpriteInstance(player(), m_movie.get_ptr(), m_movie.get_ptr(), -1);
        m_movie->addChild(m_clip.get_ptr());
        place(m_clip.get_ptr(), 100, 50);
    }
    // The references are dropped before the base tears down, so that the tree does not outlast the
    // fixture's player.
    void TearDown() override {
        m_clip = nullptr;
        m_movie = nullptr;
        m_root = nullptr;
        swftest::PlayerFixture::TearDown();
    }

    // Replaces the translation and keeps the scale and rotation the clip already has.
    static void place(Character* clip, float x, float y) {
        Matrix matrix = clip->getMatrix();
        matrix.m02 = x;
        matrix.m12 = y;
        clip->setMatrix(matrix);
    }

    // The mouse moves, then the clip advances.
    Point moveTo(int x, int y) {
        m_root->notifyMouseState(x, y, 1);
        m_clip->advance(1 / 30.0f);
        return Point(m_clip->getMatrix().m02, m_clip->getMatrix().m12);
    }

    // Bounds are given as left, right, top, bottom in the parent's space, and count only when
    // bounded is true.
    void drag(bool lockCenter, bool bounded = false, Rect bounds = Rect()) {
        m_root->startDrag(m_clip.get_ptr(), lockCenter, bounded, bounds);
    }

    smart_ptr<Root> m_root;
    smart_ptr<SpriteInstance> m_movie;
    smart_ptr<SpriteInstance> m_clip;
};

}  // namespace

TEST_F(MouseDrag, TheGrabOffsetIsKept) {
    m_root->notifyMouseState(110, 55, 1);
    // With the flag cleared first, finding it set after the start shows that the drag itself set
    // it.
    m_clip->setNeedsAdvance(false);
    drag(false);
    EXPECT_TRUE(m_clip->needsAdvance());
    EXPECT_TRUE(m_movie->needsAdvance());
    // The mouse has not moved, so this advance just takes the offset: 110 - 100 = 10 across and 55
    // - 50 = 5 down.
    Point p = moveTo(110, 55);
    EXPECT_EQ(100, p.m_x);
    EXPECT_EQ(50, p.m_y);
    // The offset is subtracted from the mouse: 200 - 10 = 190 and 200 - 5 = 195.
    p = moveTo(200, 200);
    EXPECT_EQ(190, p.m_x);
    EXPECT_EQ(195, p.m_y);
    EXPECT_TRUE(m_clip->needsAdvance());  // still being dragged
    Character::DragState state;
    m_clip->getDragState(&state);
    EXPECT_TRUE(state.m_offsetTaken);
    EXPECT_EQ(10, state.m_offsetX);

    // Another object stays where it is and keeps its flag.
    smart_ptr<SpriteInstance> other = new SpriteInstance(player(), m_movie.get_ptr(), m_movie.get_ptr(), -1);
    m_movie->addChild(other.get_ptr());
    place(other.get_ptr(), 5, 5);
    other->setNeedsAdvance(false);
    other->doMouseDrag();
    EXPECT_FALSE(other->needsAdvance());
    EXPECT_EQ(5, other->getMatrix().m02);

    m_clip->stopDrag();
    p = moveTo(0, 0);
    EXPECT_EQ(190, p.m_x);
    // Stopping forgets the object only.
    m_clip->getDragState(&state);
    EXPECT_EQ(nullptr, state.m_character.get_ptr());
    EXPECT_TRUE(state.m_offsetTaken);
    EXPECT_EQ(10, state.m_offsetX);

    // A new drag takes its offset anew: the clip does not jump.
    drag(false);
    // The offset is now 10 - 190 = -180 across and 10 - 195 = -185 down. Had it been taken at the
    // start, with the mouse at 0, the clip would be at 200 here.
    p = moveTo(10, 10);
    EXPECT_EQ(190, p.m_x);
    EXPECT_EQ(195, p.m_y);
    p = moveTo(20, 30);
    EXPECT_EQ(200, p.m_x);
    EXPECT_EQ(215, p.m_y);
}

TEST_F(MouseDrag, LockCentreAndBounds) {
    // With the centre locked there is no offset: the clip's origin goes to the mouse, wherever it
    // was before.
    drag(true);
    Point p = moveTo(33, 44);
    EXPECT_EQ(33, p.m_x);
    EXPECT_EQ(44, p.m_y);
    p = moveTo(-7, 8);
    EXPECT_EQ(-7, p.m_x);

    struct Case {
        int mouseX;
        float expected;
    };
    // Outside values are clamped to the nearer edge, and 0 and 300 themselves are inside.
    const Case cases[] = {{-20, 0}, {400, 300}, {150, 150}, {0, 0}, {300, 300}};
    for (const Case& c : cases) {
        drag(true, true, Rect(0, 300, 0, 100));
        // The mouse's y of 50 lies within 0 to 100, so x alone is tested here.
        EXPECT_EQ(c.expected, moveTo(c.mouseX, 50).m_x) << c.mouseX;
    }
    drag(true, true, Rect(0, 300, 0, 100));
    EXPECT_EQ(100, moveTo(10, 500).m_y);
}

TEST_F(MouseDrag, AScaledParentHalvesTheMove) {
    // At scale 2 the stage point 200, 100 is 100, 50 in the parent. That is where the clip stands,
    // so the offset is 0.
    m_movie->setMatrix(Matrix(2, 0, 0, 0, 2, 0));
    m_root->notifyMouseState(200, 100, 1);
    drag(false);
    Point p = moveTo(200, 100);
    EXPECT_EQ(100, p.m_x);
    EXPECT_EQ(50, p.m_y);
    p = moveTo(240, 100);  // 40 pixels on the stage, 20 in the parent
    EXPECT_EQ(120, p.m_x);
}
