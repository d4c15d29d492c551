// Definitions and the bitmap definition: class tests, bounds, hits and drawing calls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/BitmapCharacter.h"
#include "swf/core/GenericCharacter.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/BitmapInfo.h"
#include "swf/runtime/SpriteInstance.h"
#include "tests/support/swf/PlayerFixture.h"
#include "tests/support/swf/RecordingRenderHandler.h"

using namespace swf;

namespace {

// Puts a recording render handler under the player fixture, so drawing calls end up as text lines
// and point lists that a test can compare.
class Definitions : public swftest::PlayerFixture {
protected:
    void SetUp() override {
        // The handler goes in before the base SetUp and comes out after the base TearDown, so it
        // is there for the whole time the base fixture is set up.
        testsupport::RecordingRenderHandler::install();
        swftest::PlayerFixture::SetUp();
    }
    void TearDown() override {
        swftest::PlayerFixture::TearDown();
        testsupport::RecordingRenderHandler::uninstall();
    }
};

}  // namespace

TEST_F(Definitions, ClassTestsAndTheBaseBound) {
    smart_ptr<CharacterDef> base = new CharacterDef(player());
    EXPECT_TRUE(base->is(AS_CHARACTER_DEF));
    EXPECT_FALSE(base->is(AS_CHARACTER));
    EXPECT_FALSE(base->is(AS_OBJECT));
    EXPECT_EQ(-1, base->getId());
    // Four different values, so a getBound that wrote into the rectangle would show. The base
    // definition has no bound and leaves the caller's values as they were, so callers must
    // initialise the rectangle themselves.
    Rect untouched(1, 2, 3, 4);
    base->getBound(&untouched);
    EXPECT_EQ(1, untouched.m_x_min);
    EXPECT_EQ(4, untouched.m_y_max);
    EXPECT_FALSE(base->pointTestLocal(0, 0));

    smart_ptr<BitmapCharacter> bitmap = new BitmapCharacter(player(), new BitmapInfo(BitmapInfo::KIND_RGB, 4, 4, ""),
                                                            nullptr);
    EXPECT_TRUE(bitmap->is(AS_BITMAP_DEF));
    EXPECT_TRUE(bitmap->is(AS_CHARACTER_DEF));
    EXPECT_FALSE(bitmap->is(AS_CANVAS));

    // The default instance is a generic display object freed like any other.
    smart_ptr<Character> instance = base->createCharacterInstance(nullptr, 7);
    ASSERT_TRUE(instance->is(AS_GENERIC_CHARACTER));
    // The static_cast relies on the class test just above, which is an ASSERT so that a wrong type
    // never reaches the cast.
    EXPECT_FALSE(static_cast<GenericCharacter*>(instance.get_ptr())->isPooled());
    EXPECT_EQ(7, instance->getId());
    EXPECT_EQ(base.get_ptr(), instance->getCharacterDef());
}

TEST_F(Definitions, ABitmapCoversItsSizeAndHitsOnItsEdges) {
    smart_ptr<BitmapCharacter> bitmap = new BitmapCharacter(player(), new BitmapInfo(BitmapInfo::KIND_RGBA, 64, 32, ""),
                                                            nullptr);
    Rect bound;
    bitmap->getBound(&bound);
    EXPECT_EQ(0, bound.m_x_min);
    EXPECT_EQ(64, bound.m_x_max);
    EXPECT_EQ(0, bound.m_y_min);
    EXPECT_EQ(32, bound.m_y_max);
    struct Case {
        float x, y;
        bool hit;
    };
    // Both edges count as inside: x = 64 on a bitmap 64 wide is a hit, while 64.01 and y = -0.01
    // are misses.
    const Case cases[] = {{64, 16, true}, {0, 0, true}, {64, 32, true}, {64.01f, 16, false}, {10, -0.01f, false}};
    for (const Case& c : cases) EXPECT_EQ(c.hit, bitmap->pointTestLocal(c.x, c.y)) << c.x << "," << c.y;

    // A bound passed to the constructor replaces the one derived from the size: this 64 x 32
    // bitmap reports -2..2 by -1..1.
    const Rect given(-2, 2, -1, 1);
    smart_ptr<BitmapCharacter> placed = new BitmapCharacter(player(), new BitmapInfo(BitmapInfo::KIND_RGBA, 64, 32, ""),
                                                            &given);
    placed->getBound(&bound);
    EXPECT_EQ(-2, bound.m_x_min);
    EXPECT_EQ(1, bound.m_y_max);
}

TEST_F(Definitions, ABitmapDrawsItsQuadWithTheInstancesWorldValues) {
    testsupport::RecordingRenderHandler* handler = testsupport::RecordingRenderHandler::current();
    ASSERT_NE(nullptr, handler);
    smart_ptr<SpriteInstance> parent = new SpriteInstance(player(), nullptr, nullptr, -1);
    // The third and sixth values are the translation. The parent's (100, 200) and the instance's
    // (5, 6) add up to the recorded matrix 105,206.
    parent->setMatrix(Matrix(1, 0, 100, 0, 1, 200));
    // Rect takes x_min, x_max, y_min, y_max, so the corners here are (1,2) and (3,6).
    const Rect bound(1, 3, 2, 6);
    smart_ptr<BitmapCharacter> bitmap = new BitmapCharacter(player(), new BitmapInfo(BitmapInfo::KIND_RGBA, 2, 4, ""),
                                                            &bound);
    smart_ptr<Character> instance = bitmap->createCharacterInstance(parent.get_ptr(), 1);
    parent->addChild(instance.get_ptr());
    instance->setMatrix(Matrix(1, 0, 5, 0, 1, 6));
    CxForm half;
    half.m_[CxForm::ALPHA][CxForm::MULT] = 0.5f;
    instance->setCxForm(half);

    // Drops whatever was recorded during set-up, so that the comparison sees the calls of
    // display() alone.
    handler->calls.clear();
    parent->display();
    // The matrix and colour transform must come before the triangles they apply to. Six indices
    // over four points make two triangles, 0,1,2 and 1,2,3, which share the edge between points 1
    // and 2.
    EXPECT_EQ((std::vector<std::string>{"matrix 105,206", "cxform 0.5", "bitmap 0 2x4 1",
                                        "triangles 4/6 (1,2)-(3,6) 0,1,2,1,2,3"}),
              handler->calls);
    EXPECT_EQ((std::vector<float>{1, 2, 3, 2, 1, 6, 3, 6}), handler->lastPoints);
}
