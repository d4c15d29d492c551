// The drawing canvas: which calls start, extend and close paths, the styles they append,
// the bound in pixels and the dropped tessellations.

#include <gtest/gtest.h>

#include "swf/core/BitmapCharacter.h"
#include "swf/core/Canvas.h"
#include "swf/core/TypeIds.h"
#include "swf/render/MeshSet.h"
#include "swf/runtime/BitmapInfo.h"
#include "tests/support/swf/PlayerFixture.h"

using namespace swf;

namespace {

class CanvasTest : public swftest::PlayerFixture {
protected:
    void SetUp() override {
        swftest::PlayerFixture::SetUp();
        m_canvas = new Canvas(player());
    }
    void TearDown() override {
        m_canvas = nullptr;
        swftest::PlayerFixture::TearDown();
    }

    const Path& path(int index) { return m_canvas->getPaths()[index]; }
    int paths() { return m_canvas->getPaths().size(); }

    smart_ptr<Canvas> m_canvas;
};

}  // namespace

TEST_F(CanvasTest, PathsStartWhereThePenIs) {
    EXPECT_TRUE(m_canvas->is(AS_CANVAS));
    EXPECT_TRUE(m_canvas->is(AS_CHARACTER_DEF));
    m_canvas->moveTo(0, 0);  // the pen is there already
    EXPECT_EQ(0, paths());
    m_canvas->closePath();  // no path: nothing
    EXPECT_EQ(0, paths());

    m_canvas->lineTo(200, 0);
    ASSERT_EQ(1, paths());
    EXPECT_TRUE(path(0).m_newShape);
    EXPECT_EQ(0, path(0).m_ax);
    EXPECT_EQ(0, path(0).m_fill0);
    ASSERT_EQ(1, path(0).m_edges.size());
    EXPECT_TRUE(path(0).m_edges[0].isStraight());

    m_canvas->moveTo(40, 60);
    ASSERT_EQ(2, paths());
    EXPECT_FALSE(path(1).m_newShape);
    EXPECT_EQ(40, path(1).m_ax);
    m_canvas->curveTo(50, 0, 80, 60);
    const Edge& curve = path(1).m_edges[0];
    EXPECT_EQ(50, curve.m_cx);
    EXPECT_EQ(80, curve.m_ax);
    EXPECT_FALSE(curve.isStraight());
    EXPECT_EQ(80, m_canvas->getPenX());

    // A new line style in the middle of a path starts another at the pen.
    m_canvas->setLineStyle(3, Color(1, 2, 3, 255));
    ASSERT_EQ(3, paths());
    EXPECT_EQ(1, path(2).m_line);
    EXPECT_EQ(80, path(2).m_ax);
    EXPECT_EQ(60, path(2).m_ay);
    EXPECT_EQ(3, m_canvas->getLineStyles()[0].m_width);
}

TEST_F(CanvasTest, AFillClosesItsPathOnlyWhereItIsOpen) {
    m_canvas->beginFill(Color(255, 0, 0, 255));
    m_canvas->lineTo(400, 0);
    m_canvas->lineTo(400, 200);
    m_canvas->lineTo(0, 200);
    m_canvas->endFill();
    ASSERT_EQ(1, paths());
    EXPECT_EQ(1, path(0).m_fill0);
    EXPECT_EQ(0, path(0).m_fill1);
    ASSERT_EQ(4, path(0).m_edges.size());
    EXPECT_EQ(0, path(0).m_edges[3].m_ax);
    EXPECT_EQ(0, path(0).m_edges[3].m_ay);
    EXPECT_EQ(0, m_canvas->getCurrentFill());
    EXPECT_EQ(-1, m_canvas->getCurrentPath());
    Rect bound;
    m_canvas->getBound(&bound);  // pixels
    EXPECT_EQ(0, bound.m_x_min);
    EXPECT_EQ(20, bound.m_x_max);
    EXPECT_EQ(10, bound.m_y_max);
    EXPECT_EQ(FillStyle::SOLID, m_canvas->getFillStyles()[0].m_type);

    // Back at the start already: no closing edge.
    m_canvas->beginFill(Color(0, 255, 0, 255));
    m_canvas->moveTo(10, 10);
    m_canvas->lineTo(30, 10);
    m_canvas->lineTo(10, 10);
    m_canvas->endFill();
    EXPECT_EQ(2, path(paths() - 1).m_edges.size());
    EXPECT_EQ(2, m_canvas->getFillStyles().size());  // styles are only ever appended

    // A curve's control point is not part of the bound.
    m_canvas->clear();
    m_canvas->moveTo(0, 0);
    m_canvas->beginFill(Color(0, 0, 255, 255));
    m_canvas->curveTo(20, 400, 40, 0);
    m_canvas->endFill();
    m_canvas->getBound(&bound);
    EXPECT_EQ(0, bound.m_y_max);
    EXPECT_EQ(2, bound.m_x_max);
}

TEST_F(CanvasTest, BitmapFillsClearAndTheMeshCache) {
    smart_ptr<BitmapCharacter> bitmap = new BitmapCharacter(player(), new BitmapInfo(BitmapInfo::KIND_RGBA, 4, 4, ""),
                                                            nullptr);
    m_canvas->beginFillBitmap(bitmap.get_ptr());
    const FillStyle& fill = m_canvas->getFillStyles()[0];
    EXPECT_EQ(0x40, fill.m_type);
    EXPECT_TRUE(fill.isBitmapFill());
    EXPECT_EQ(bitmap.get_ptr(), fill.m_bitmapCharacter.get_ptr());
    EXPECT_EQ(2, bitmap->getRefCount());  // the fill holds the definition

    // Every change drops the tessellations made so far.
    m_canvas->addMeshSet(new MeshSet(*m_canvas, 1));
    m_canvas->addMeshSet(new MeshSet(*m_canvas, 0.5f));
    m_canvas->lineTo(20, 20);
    EXPECT_EQ(0, m_canvas->getMeshSetCount());
    m_canvas->addMeshSet(new MeshSet(*m_canvas, 1));

    m_canvas->clear();
    EXPECT_EQ(0, m_canvas->getMeshSetCount());
    EXPECT_EQ(0, paths());
    EXPECT_EQ(0, m_canvas->getFillStyles().size());
    EXPECT_EQ(1, bitmap->getRefCount());
    m_canvas->lineTo(5, 5);
    EXPECT_EQ(0, path(0).m_ax);  // the pen went back to (0, 0)
    EXPECT_EQ(0, path(0).m_ay);

    // Without paths the computed bound is inverted.
    m_canvas->clear();
    Rect empty;
    m_canvas->computeBound(&empty);
    EXPECT_EQ(5e8f, empty.m_x_min);
    EXPECT_EQ(-5e8f, empty.m_x_max);
}
