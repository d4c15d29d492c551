// The GLES2 back end's batcher on real GL: joined strips, primitive changes, a request
// larger than the arrays, anti-aliasing fringes, the additive colour, bad index lists and
// an empty flush.

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "swf/render/MeshSet.h"
#include "tests/support/swf/GlesStage.h"
#include "tests/swf/render/GlesTestDrawing.h"

using namespace swf;
using glestest::fillRect;

namespace {

// Queues small shapes through the stage's handler and inspects the batcher's vertex arrays,
// primitive and draw counter, mostly before the queue reaches GL. SetUp opens a frame and TearDown
// closes it, so a test that reads pixels ends the frame itself and begins another to keep the pair
// matched. Draw counts are compared with a value read earlier in the same test, and where that
// value is read decides which flush is being counted.
class GlesBatchingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fatal failure leaves SetUp and skips the test body, but TearDown still runs, which
        // is why it asks ready() again.
        if (!stage.ready()) GTEST_FAIL() << "no GLES2 context";
        stage.beginFrame();
    }
    void TearDown() override {
        if (stage.ready()) stage.endFrame();
    }
    bool samePosition(int a, int b) const {
        const vector3df& p = stage.batcher().m_positions[a];
        const vector3df& q = stage.batcher().m_positions[b];
        // The comparison is exact and leaves z out: a repeated vertex has to match to the bit, not
        // merely lie close.
        return p.x == q.x && p.y == q.y;
    }
    testsupport::GlesStage stage;
};

Color colourOf(uint32_t word) {
    Color c;
    static_assert(sizeof c == sizeof word, "a colour is one word");
    // Copying the bytes avoids reading the word through a pointer of another type; the assertion
    // above keeps the copy from being partial.
    std::memcpy(&c, &word, sizeof c);
    return c;
}

}  // namespace

TEST_F(GlesBatchingTest, TwoStripsOfOneBitmapJoinIntoOneDrawOfElevenVertices) {
    BufferedRenderer& batcher = stage.batcher();
    const int draws = batcher.getDrawCount();
    fillRect(stage.handler(), 0, 0, 10, 10, Color(255, 0, 0, 255));
    fillRect(stage.handler(), 20, 0, 30, 10, Color(0, 255, 0, 255));
    // On an empty queue a strip takes its 4 vertices and its last again, 5 in all. The next one
    // adds its first again, its 4 and its last again, 6 more, which makes 11.
    ASSERT_EQ(batcher.m_vertexCount, 11);
    EXPECT_EQ(batcher.m_primitive, GL_TRIANGLE_STRIP);
    // The first strip's last vertex and the second strip's first and last come twice.
    EXPECT_TRUE(samePosition(3, 4));
    EXPECT_TRUE(samePosition(5, 6));
    EXPECT_TRUE(samePosition(9, 10));
    // Vertices 4 and 5 are the joining pair, and each carries the colour of the strip it repeats.
    EXPECT_EQ(colourOf(batcher.m_colours[4]).m_r, 255);
    EXPECT_EQ(colourOf(batcher.m_colours[5]).m_g, 255);
    stage.endFrame();
    EXPECT_EQ(batcher.getDrawCount(), draws + 1);
    // The degenerate vertices draw nothing between the two squares.
    EXPECT_EQ(stage.pixel(5, 5), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(stage.pixel(15, 5), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(stage.pixel(25, 5), (std::vector<int>{0, 255, 0, 255}));
    stage.beginFrame();
}

TEST_F(GlesBatchingTest, OtherRenderModesDrawStripsApart) {
    stage.handler()->setRenderMode(RENDER_MODE_SEPARATE_STRIPS);
    fillRect(stage.handler(), 0, 0, 10, 10, Color(255, 0, 0, 255));
    fillRect(stage.handler(), 20, 0, 30, 10, Color(0, 255, 0, 255));
    // 4 + 4 with no joining copies, against 11 in the joined case.
    EXPECT_EQ(stage.batcher().m_vertexCount, 8);
    stage.handler()->setRenderMode(RENDER_MODE_NORMAL);
}

TEST_F(GlesBatchingTest, AStripFollowedByTrianglesIsDrawnFirst) {
    BufferedRenderer& batcher = stage.batcher();
    fillRect(stage.handler(), 0, 0, 10, 10, Color(255, 0, 0, 255));
    // Read with the square still queued, so the one extra draw below is the square's and not the
    // triangles'.
    const int draws = batcher.getDrawCount();
    const float points[8] = {0, 0, 10, 0, 0, 10, 10, 10};
    const uint16_t indices[6] = {0, 1, 2, 1, 2, 3};
    stage.handler()->drawTriangleList(points, nullptr, 4, indices, 6);
    EXPECT_EQ(batcher.getDrawCount(), draws + 1);
    // Each index becomes a vertex of its own: 4 points and 6 indices queue 6 vertices.
    EXPECT_EQ(batcher.m_vertexCount, 6);
    EXPECT_EQ(batcher.m_primitive, GL_TRIANGLES);
}

TEST_F(GlesBatchingTest, ARequestLargerThanTheArraysGrowsThemAfterDrawingWhatWasQueued) {
    BufferedRenderer& batcher = stage.batcher();
    EXPECT_EQ(batcher.m_capacity, BufferedRenderer::kInitialCapacity);
    fillRect(stage.handler(), 0, 0, 10, 10, Color(255, 0, 0, 255));
    const int draws = batcher.getDrawCount();
    std::vector<float> points;
    // A zigzag between x 0 and x 200 whose 1500 pairs step down by 0.133 each, ending at y 199.87,
    // so that it covers the pixel read at (100, 100).
    for (int i = 0; i < 3000; ++i) {
        points.push_back(float(i % 2 ? 200 : 0));
        points.push_back(float(i / 2) * 200.0f / 1500.0f);
    }
    stage.handler()->fillStyleColor(0, Color(0, 0, 255, 255));
    stage.handler()->drawMeshStrip(points.data(), 3000);
    EXPECT_EQ(batcher.getDrawCount(), draws + 1);
    // Room is made for the 3000 vertices plus 2 joining ones. Only 3001 are used, because the
    // queue was emptied first and the leading copy is not needed.
    EXPECT_EQ(batcher.m_capacity, 3002);
    EXPECT_EQ(batcher.m_vertexCount, 3001);
    stage.endFrame();
    EXPECT_EQ(stage.pixel(100, 100), (std::vector<int>{0, 0, 255, 255}));
    stage.beginFrame();
}

TEST_F(GlesBatchingTest, FringeVerticesWhoseInnerFlagIsClearGetAlphaZeroAndKeepTheirColour) {
    // Under a rotation the fringe is drawn.
    Matrix rotated;
    rotated.setScaleRotation(1, 1, 10 * 3.14159265f / 180);
    const float points[6] = {0, 0, 10, 0, 0, 10};
    const uint16_t indices[3] = {0, 1, 2};
    EdgeAA fringe;
    fringe.m_inner.push_back(1);
    // Only the middle vertex is on the outer side. The indices run 0, 1, 2, so queued vertex 1 is
    // point 1.
    fringe.m_inner.push_back(0);
    fringe.m_inner.push_back(1);
    stage.handler()->setMatrix(rotated);
    stage.handler()->fillStyleColor(0, Color(10, 20, 30, 200));
    stage.handler()->drawTriangleList(points, &fringe, 3, indices, 3);
    BufferedRenderer& batcher = stage.batcher();
    ASSERT_EQ(batcher.m_vertexCount, 3);
    const Color inner = colourOf(batcher.m_colours[0]);
    const Color outer = colourOf(batcher.m_colours[1]);
    EXPECT_EQ(inner.m_a, 200);
    EXPECT_EQ(outer.m_a, 0);
    // With the colour kept, only alpha falls across the fringe, from 200 to 0; a zeroed colour
    // would also tint the edge towards black.
    EXPECT_EQ(outer.m_r, 10);
    EXPECT_EQ(outer.m_g, 20);
    EXPECT_EQ(outer.m_b, 30);
}

TEST_F(GlesBatchingTest, AnIndexListThatReachesPastItsVerticesIsDropped) {
    const float points[6] = {0, 0, 10, 0, 0, 10};
    // Three points allow indices 0 to 2. The 3 rejects the whole list, including the two indices
    // that are in range.
    const uint16_t indices[3] = {0, 1, 3};
    stage.handler()->fillStyleColor(0, Color(255, 0, 0, 255));
    stage.handler()->drawTriangleList(points, nullptr, 3, indices, 3);
    EXPECT_EQ(stage.batcher().m_vertexCount, 0);
}

TEST_F(GlesBatchingTest, TheSameAdditiveColourTwiceDoesNotFlushAndAnotherDoes) {
    BufferedRenderer& batcher = stage.batcher();
    batcher.setAdditiveColor(Color(5, 0, 0, 0));
    fillRect(stage.handler(), 0, 0, 10, 10, Color(255, 0, 0, 255));
    // A solid fill clears the additive colour, so queue bitmap-like vertices directly.
    const vector3df positions[3] = {vector3df(0, 0, 1), vector3df(1, 0, 1), vector3df(0, 1, 1)};
    const uint16_t indices[3] = {0, 1, 2};
    batcher.setAdditiveColor(Color(5, 0, 0, 0));
    batcher.queueIndexedTriangles(positions, nullptr, packColor(Color()), 3, indices, 3);
    // Read after the triangle is queued, so draws caused by the setting up above do not count.
    const int draws = batcher.getDrawCount();
    batcher.setAdditiveColor(Color(5, 0, 0, 0));
    EXPECT_EQ(batcher.getDrawCount(), draws);
    EXPECT_EQ(batcher.m_vertexCount, 3);
    // One additive colour holds for a whole draw, so the 3 vertices queued under 5 must be drawn
    // before 6 takes effect.
    batcher.setAdditiveColor(Color(6, 0, 0, 0));
    EXPECT_EQ(batcher.getDrawCount(), draws + 1);
    EXPECT_EQ(batcher.m_vertexCount, 0);
    batcher.clearAdditiveColor();
}

TEST_F(GlesBatchingTest, AFlushWithNothingQueuedMakesNoGlCall) {
    // Empties errors left by earlier work, which would otherwise be read below in place of the one
    // raised on purpose.
    while (glGetError() != GL_NO_ERROR) {
    }
    // An error left pending: any GL work of the flush would be followed by checkGlError,
    // which consumes it.
    glEnable(0x1234);
    const int draws = stage.batcher().getDrawCount();
    stage.handler()->flush();
    EXPECT_EQ(stage.batcher().getDrawCount(), draws);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
    // Reading an error clears it, so this second read shows that the flush added none of its own.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
