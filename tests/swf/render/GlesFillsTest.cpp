// The GLES2 back end's fills, strokes and bitmaps on real GL: the additive part of a colour
// transform on solid and bitmap fills, bitmap texture coordinates, transparent fills,
// anti-aliasing fringes by rotation, line widths, a stroke of one straight edge,
// drawBitmap's corners, and bitmaps without pixels.

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "swf/render/LineStyle.h"
#include "swf/render/MeshSet.h"
#include "swf/render/ShapeCharacterDef.h"
#include "swf/render/ShapePath.h"
#include "swf/runtime/DummyBitmapInfo.h"
#include "tests/support/swf/GlesStage.h"
#include "tests/swf/render/GlesTestDrawing.h"

using namespace swf;
using glestest::fillRect;

namespace {

// Draws fills, lines and bitmaps through the handler and checks them at two stages: the colours,
// texture coordinates and positions waiting in the batcher, and the pixels once the frame has
// ended. The colour transform and pixel alignment set on the handler outlast a draw, so TearDown
// restores them before it closes the frame SetUp opened. Tests that read pixels close that frame
// early and open another. Bitmaps are locals of the test body, so whatever uses them has to be
// drawn before the body returns.
constexpr float kPi = 3.14159265f;

class GlesFillsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!stage.ready()) GTEST_FAIL() << "no GLES2 context";
        stage.beginFrame();
    }
    void TearDown() override {
        // This runs even when SetUp failed for want of a context, and then there is no frame to
        // close.
        if (!stage.ready()) return;
        stage.handler()->setCxForm(CxForm::identity);
        stage.handler()->setAlignToPixel(true);
        stage.endFrame();
    }
    // Meaningful for an index below m_vertexCount, before a flush empties the queue.
    Color queuedColour(int vertex) const {
        Color c;
        std::memcpy(&c, &stage.batcher().m_colours[vertex], sizeof c);
        return c;
    }
    testsupport::GlesStage stage;
};

// Changes the one term and relies on a default CxForm leaving the rest alone: the test below
// expects green to stay 10.
CxForm redAdded(float add) {
    CxForm cx;
    cx.m_[CxForm::RED][CxForm::ADD] = add;
    return cx;
}

}  // namespace

TEST_F(GlesFillsTest, AColourTransformsAddTermIsInASolidColourAndInTheShaderForABitmap) {
    render_handler_gles2* handler = stage.handler();
    handler->setCxForm(redAdded(50));
    fillRect(handler, 0, 0, 100, 200, Color(220, 10, 10, 255));
    EXPECT_EQ(queuedColour(0).m_r, 255);  // 220 + 50, clamped
    EXPECT_EQ(queuedColour(0).m_g, 10);
    // The 50 is already in the vertex colour. If it were set here as well, the shader would add it
    // a second time.
    EXPECT_FALSE(stage.batcher().m_additiveColorSet);

    smart_ptr<BitmapInfo> grey = glestest::plainBitmap(4, 4, Color(100, 100, 100, 255));
    const float points[8] = {100, 0, 200, 0, 100, 200, 200, 200};
    Matrix toBitmap;  // 100 pixels of shape to the bitmap's 4
    // 4 / 100 = 0.04. The strip's x from 100 to 200 becomes 4 to 8 in the bitmap, which is past
    // its edge, but with all texels the same grey the coordinates cannot change the result.
    toBitmap.m00 = toBitmap.m11 = 0.04f;
    handler->fillStyleBitmap(0, grey.get_ptr(), toBitmap, 0);
    handler->drawMeshStrip(points, 4);
    // Counting from the end finds a vertex of the bitmap strip whatever was queued or drawn before
    // it.
    const int last = stage.batcher().m_vertexCount - 1;
    // The vertex colour stays white, since a bitmap's sum can only be formed after the texel is
    // read: 100 + 50 = 150 in the shader.
    EXPECT_EQ(queuedColour(last).m_r, 255);
    EXPECT_EQ(queuedColour(last).m_g, 255);
    EXPECT_TRUE(stage.batcher().m_additiveColorSet);
    EXPECT_EQ(stage.batcher().m_additiveColor.m_r, 50);
    EXPECT_EQ(stage.batcher().m_additiveColor.m_g, 0);
    stage.endFrame();
    EXPECT_EQ(stage.pixel(50, 100), (std::vector<int>{255, 10, 10, 255}));
    const std::vector<int> bitmapPixel = stage.pixel(150, 100);
    EXPECT_NEAR(bitmapPixel[0], 150, 1);
    EXPECT_NEAR(bitmapPixel[1], 100, 1);
    stage.beginFrame();
}

TEST_F(GlesFillsTest, ABitmapFillMapsShapePointsThroughItsMatrixAndNominalSize) {
    smart_ptr<BitmapInfo> bitmap = glestest::plainBitmap(64, 32, Color(1, 2, 3, 255));
    const float points[6] = {32, 16, 0, 0, 64, 32};
    const uint16_t indices[3] = {0, 1, 2};
    // Under the identity matrix shape units are bitmap pixels, so (32, 16) in a 64 x 32 bitmap
    // gives (0.5, 0.5) and (64, 32) gives 1.
    stage.handler()->fillStyleBitmap(0, bitmap.get_ptr(), Matrix::identity, 0);
    stage.handler()->drawTriangleList(points, nullptr, 3, indices, 3);
    ASSERT_EQ(stage.batcher().m_vertexCount, 3);
    EXPECT_FLOAT_EQ(stage.batcher().m_texCoords[0].x, 0.5f);
    EXPECT_FLOAT_EQ(stage.batcher().m_texCoords[0].y, 0.5f);
    EXPECT_FLOAT_EQ(stage.batcher().m_texCoords[2].x, 1.0f);
    EXPECT_EQ(stage.batcher().m_bitmap0, bitmap.get_ptr());
    // The local smart_ptr is released before TearDown ends the frame, so the triangle cannot be
    // left queued until then.
    stage.handler()->flush();  // while the bitmap lives
}

TEST_F(GlesFillsTest, TransparentFillsAndTheFringeOfUnrotatedShapesQueueNothing) {
    render_handler_gles2* handler = stage.handler();
    fillRect(handler, 0, 0, 10, 10, Color(255, 0, 0, 0));
    EXPECT_EQ(stage.batcher().m_vertexCount, 0);

    const float points[6] = {0, 0, 10, 0, 0, 10};
    const uint16_t indices[3] = {0, 1, 2};
    EdgeAA fringe;
    for (int i = 0; i < 3; ++i) fringe.m_inner.push_back(1);
    struct Row {
        float degrees;
        int queued;
    };
    // At 0 degrees the fringe is dropped; at 10 degrees its 3 vertices are queued.
    for (const Row& row : {Row{0, 0}, Row{10, 3}}) {
        Matrix matrix;
        // The scale of 2 is in both rows, which shows that scaling does not count as rotation
        // either.
        matrix.setScaleRotation(2, 2, row.degrees * kPi / 180);
        matrix.m02 = 50;  // a translation is no rotation
        handler->setMatrix(matrix);
        handler->fillStyleColor(0, Color(255, 0, 0, 255));
        handler->drawTriangleList(points, &fringe, 3, indices, 3);
        EXPECT_EQ(stage.batcher().m_vertexCount, row.queued) << row.degrees;
        // Empties the queue so that the next row's count starts from zero.
        handler->flush();
    }
    // Without the axis-aligned flag a fringe is always drawn.
    fringe.m_axisAligned = false;
    // An unrotated matrix dropped the fringe in the first row, so the 3 vertices now come from the
    // cleared flag alone.
    handler->setMatrix(Matrix::identity);
    handler->drawTriangleList(points, &fringe, 3, indices, 3);
    EXPECT_EQ(stage.batcher().m_vertexCount, 3);
}

TEST_F(GlesFillsTest, LineWidthsFollowTheMatrixScaleAndAreAtLeastOne) {
    struct Row {
        float scale;
        float width;
        float glWidth;
    };
    GLfloat range[2] = {1, 1};
    glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, range);
    // An implementation has to support no more than width 1, so the 6 needed by the first row is
    // checked up front.
    ASSERT_GE(range[1], 6.0f);
    // 2 x 3 = 6 for the first row; 0.1 x 1 = 0.1 is raised to 1 for the second.
    for (const Row& row : {Row{3, 2, 6}, Row{1, 0.1f, 1}}) {
        Matrix matrix;
        matrix.m00 = matrix.m11 = row.scale;
        stage.handler()->setMatrix(matrix);
        stage.handler()->lineStyleColor(Color(0, 255, 0, 255));
        stage.handler()->lineStyleWidth(row.width);
        const float points[4] = {10, 100, 60, 100};
        stage.handler()->drawLineStrip(points, 2);
        GLfloat width = 0;
        // The width is GL state and not part of a vertex, so it can be read back straight after
        // the draw, with no flush in between.
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_FLOAT_EQ(width, row.glWidth) << row.width;
    }
    stage.endFrame();
    // Drawn at once: a line under scale 3 from x 30 to 180 at y 300 is off screen, the
    // one at scale 1 runs along y 100.
    EXPECT_EQ(stage.pixel(30, 100), (std::vector<int>{0, 255, 0, 255}));
    stage.beginFrame();
}

TEST_F(GlesFillsTest, ABitmapWithoutPixelsDrawsNothingAfterAnotherBitmap) {
    render_handler_gles2* handler = stage.handler();
    BitmapInfo::Params target;
    target.m_kind = BitmapInfo::KIND_TARGET;
    target.m_width = target.m_imageWidth = 16;
    target.m_height = target.m_imageHeight = 16;
    struct Row {
        const char* name;
        smart_ptr<BitmapInfo> bitmap;
    };
    const Row rows[] = {
        {"a loaded picture", render::createBitmapInfo(handler->createBitmapInfoParams(nullptr))},
        {"a target not drawn into", render::createBitmapInfo(target)},
        {"a placeholder", new DummyBitmapInfo()},
    };
    smart_ptr<BitmapInfo> red = glestest::plainBitmap(4, 4, Color(255, 0, 0, 255));
    const Rect all = glestest::rect(0, 1, 0, 1);
    for (const Row& row : rows) {
        // The red bitmap on the left; the one without pixels on the right, once as a
        // quad and once as a bitmap fill.
        handler->drawBitmap(Matrix::identity, red.get_ptr(), glestest::rect(0, 100, 0, 200), all,
                            Color(255, 255, 255, 255));
        handler->drawBitmap(Matrix::identity, row.bitmap.get_ptr(), glestest::rect(100, 200, 0, 100), all,
                            Color(255, 255, 255, 255));
        handler->setMatrix(Matrix::identity);
        handler->fillStyleBitmap(0, row.bitmap.get_ptr(), Matrix::identity, 1);
        // The lower right quarter, below the quad drawn by drawBitmap, so each way of drawing has
        // a pixel of its own to check.
        const float points[8] = {100, 100, 200, 100, 100, 200, 200, 200};
        const uint16_t quad[6] = {0, 1, 2, 1, 2, 3};
        handler->drawTriangleList(points, nullptr, 4, quad, 6);
        stage.endFrame();
        // Red on the left proves that the frame was drawn at all, without which the black on the
        // right would mean nothing.
        EXPECT_EQ(stage.pixel(50, 100), (std::vector<int>{255, 0, 0, 255})) << row.name;
        EXPECT_EQ(stage.pixel(150, 50), (std::vector<int>{0, 0, 0, 255})) << row.name;
        EXPECT_EQ(stage.pixel(150, 150), (std::vector<int>{0, 0, 0, 255})) << row.name;
        stage.beginFrame();
    }
}

TEST_F(GlesFillsTest, AShapeStrokedAlongOneStraightEdgeShowsItsLine) {
    // One edge from (20, 100) to (180, 100) pixels, in twips, in a 1-pixel red line.
    smart_ptr<ShapeCharacterDef> shape = new ShapeCharacterDef(nullptr);
    LineStyle red;
    red.m_width = 1;
    red.m_color = Color(255, 0, 0, 255);
    shape->getLineStyles().push_back(red);
    // A pixel is 20 twips, so (400, 2000) is (20, 100). The two zeros leave both sides unfilled,
    // and 1 picks the first line style, as styles are counted from one.
    Path edge(400, 2000, 0, 0, 1);
    // The control point equals the end point, (180, 100) in pixels, which makes the edge straight.
    edge.m_edges.push_back(Edge(3600, 2000, 3600, 2000));
    shape->getPaths().push_back(edge);
    shape->display(Matrix::identity, CxForm::identity, 1.0f, shape->getFillStyles(), shape->getLineStyles());
    stage.endFrame();
    const std::vector<uint8_t> rgba = stage.pixels();
    int lit = 0;
    // A line exactly on y 100 may be rasterised into a neighbouring row, so a few rows on either
    // side are searched.
    for (int y = 98; y <= 102; ++y)
        for (int x = 0; x < testsupport::GlesStage::kSize; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * testsupport::GlesStage::kSize + x) * 4];
            if (p[0] > 200 && p[1] < 50) ++lit;
        }
    // The line is 160 pixels long, so 150 allows for a few lost at the ends. The upper limit is
    // two rows of the 161 columns from 20 to 180.
    EXPECT_GE(lit, 150);
    EXPECT_LE(lit, 2 * 161);
    stage.beginFrame();
}

TEST_F(GlesFillsTest, ARotatedBitmapIsAParallelogramMovedAsOneOntoThePixelGrid) {
    smart_ptr<BitmapInfo> bitmap = glestest::plainBitmap(4, 4, Color(0, 0, 255, 255));
    Matrix matrix;
    matrix.setScaleRotation(1, 1, 30 * kPi / 180);
    // The fraction gives the alignment something to remove in x, while the whole 20 below leaves y
    // with nothing to move.
    matrix.m02 = 60.3f;
    matrix.m12 = 20;
    std::vector<vector3df> corners[2];
    for (int aligned = 0; aligned < 2; ++aligned) {
        stage.handler()->setAlignToPixel(aligned == 1);
        stage.handler()->drawBitmap(matrix, bitmap.get_ptr(), glestest::rect(0, 100, 0, 50), glestest::rect(0, 1, 0, 1),
                                    Color(255, 255, 255, 255));
        ASSERT_EQ(stage.batcher().m_vertexCount, 6);
        // Queued as 0, 1, 2, 1, 2, 3.
        const vector3df* p = stage.batcher().m_positions;
        // Entries 3 and 4 repeat corners 1 and 2, so the fourth corner is found at entry 5.
        corners[aligned] = {p[0], p[1], p[2], p[5]};
        // Without this the second pass would add to the first and the count of 6 would fail.
        stage.handler()->flush();
    }
    const std::vector<vector3df>& plain = corners[0];
    // In a parallelogram the fourth corner is the second plus the third minus the first.
    EXPECT_NEAR(plain[3].x, plain[1].x + plain[2].x - plain[0].x, 1e-4);
    EXPECT_NEAR(plain[3].y, plain[1].y + plain[2].y - plain[0].y, 1e-4);
    const float shift = corners[1][0].x - plain[0].x;
    EXPECT_NE(shift, 0.0f);
    for (int i = 0; i < 4; ++i) {
        // Corners rounded one by one would bend the shape: the first, at x 60.3, and the second,
        // at 60.3 + 86.6 = 146.9, lie at different distances from a whole pixel. One shared shift
        // keeps sides and angles.
        EXPECT_NEAR(corners[1][size_t(i)].x - plain[size_t(i)].x, shift, 1e-4) << i;
        EXPECT_FLOAT_EQ(corners[1][size_t(i)].y, plain[size_t(i)].y) << i;
    }
}

TEST_F(GlesFillsTest, AVideoFrameDrawsAloneAndLeavesTheModeNormalAndThePlanesUnset) {
    uint8_t luma[4] = {235, 235, 235, 235};
    uint8_t chroma[4] = {128, 128, 128, 128};
    smart_ptr<BitmapInfo> y = render::createBitmapInfoAlpha(2, 2, luma, "y");
    smart_ptr<BitmapInfo> cb = render::createBitmapInfoAlpha(2, 2, chroma, "cb");
    smart_ptr<BitmapInfo> cr = render::createBitmapInfoAlpha(2, 2, chroma, "cr");
    const int draws = stage.batcher().getDrawCount();
    stage.handler()->drawVideoBitmap(Matrix::identity, y.get_ptr(), cb.get_ptr(), cr.get_ptr(),
                                     glestest::rect(0, 50, 0, 50), glestest::rect(0, 1, 0, 1),
                                     Color(255, 255, 255, 255));
    // Nothing was queued before, and the count rises without a flush from the test, so the single
    // draw happens inside drawVideoBitmap.
    EXPECT_EQ(stage.batcher().getDrawCount(), draws + 1);
    EXPECT_EQ(stage.batcher().m_requestedBlendMode, 0);
    // The second and third planes must not stay set: later draws use one bitmap, and these planes
    // are released when the test returns.
    EXPECT_EQ(stage.batcher().m_bitmap1, nullptr);
    EXPECT_EQ(stage.batcher().m_bitmap2, nullptr);
    // The planes' units were set up and let go without a GL error.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    stage.endFrame();
    // Full-range white luma with neutral chroma is white.
    const std::vector<int> white = stage.pixel(25, 25);
    // Converting to RGB involves rounding, so each channel may fall a little short of 255.
    for (int c = 0; c < 3; ++c) EXPECT_GE(white[size_t(c)], 250) << c;
    stage.beginFrame();
}
