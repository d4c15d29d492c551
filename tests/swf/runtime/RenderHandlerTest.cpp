// The render handler's base behaviour (camera, transform stack, pixel alignment, the
// optional hooks) and the bitmap creation functions with and without a back end.

#include <gtest/gtest.h>

#include <cmath>

#include "swf/core/Image.h"
#include "swf/core/Library.h"
#include "swf/core/MemBuf.h"
#include "swf/core/Point.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/Transform.h"
#include "swf/runtime/BitmapInfoFactory.h"
#include "swf/runtime/DummyBitmapInfo.h"
#include "swf/render/Effect.h"
#include "swf/runtime/RenderHandler.h"
#include "tests/support/swf/RecordingRenderHandler.h"
#include "tests/support/swf/SwfTestHost.h"

using namespace swf;
using testsupport::RecordingRenderHandler;

TEST(RenderHandlerBase, StartsWithTheDefaultCameraAndScalesAndAnswersTheHooksWithNothing) {
    RecordingRenderHandler handler;
    EXPECT_TRUE(handler.isAlignToPixel());
    EXPECT_EQ(1000.0f, handler.getCameraDistance());
    EXPECT_EQ(90.0f, handler.getFieldOfView());
    EXPECT_EQ(1.0f, handler.getHalfAngleCosine());
    EXPECT_EQ(0, handler.getCameraSize().m_width);
    EXPECT_EQ(1.0f, handler.getPixelScale());
    EXPECT_EQ(1.0f, handler.getAlignmentScale());
    EXPECT_EQ(1.0f, handler.getInverseAlignmentScale());
    EXPECT_EQ(nullptr, handler.getRenderCache());

    // The base's own operations record nothing and draw nothing.
    RenderHandler& base = handler;
    // Naming the base class bypasses the recording overrides and runs the base bodies themselves;
    // a plain call would be dispatched to an override.
    base.RenderHandler::beginEffect();
    base.RenderHandler::endEffect(Effect(), Rect());
    base.setRenderMode(RENDER_MODE_NORMAL);
    base.RenderHandler::flush();
    base.renderScreen(SCREEN_TYPE_DEFAULT);
    base.setCursor(CURSOR_TYPE_DEFAULT);
    base.reset();
    base.drawVideoBitmap(Matrix::identity, nullptr, nullptr, nullptr, Rect(), Rect(), Color());
    vector3df positions[2] = {vector3df(1, 2, 3), vector3df(4, 5, 6)};
    // The arguments are the first position, the distance in bytes between positions, and their
    // count. The base leaves the values as they are, so the second x is still 4.
    base.transformPositions(positions, sizeof(vector3df), 2);
    EXPECT_EQ(4.0f, positions[1].x);
    EXPECT_TRUE(handler.calls.empty());
    swapBuffers();
}

TEST(RenderHandlerBase, SetCameraDerivesTheDistanceAndStartsANewTransformStack) {
    RecordingRenderHandler handler;
    // Two are pushed and one popped, so that a transform is left for setCamera to drop.
    handler.pushTransform(Transform(), nullptr);
    handler.pushTransform(Transform(), nullptr);
    EXPECT_EQ(2, handler.getTransformStack().size());
    handler.popTransform();
    EXPECT_EQ(1, handler.getTransformStack().size());

    handler.setCamera(90, Size(480, 320));
    // Half of 90 degrees is 45, whose cosine is 0.7071. Its tangent is 1, so the distance comes
    // out as the width, 480, and replaces the default of 1000.
    EXPECT_NEAR(480.0f, handler.getCameraDistance(), 1e-3);
    EXPECT_NEAR(0.7071f, handler.getHalfAngleCosine(), 1e-4);
    EXPECT_EQ(90.0f, handler.getFieldOfView());
    EXPECT_EQ(480, handler.getCameraSize().m_width);
    EXPECT_EQ(320, handler.getCameraSize().m_height);
    EXPECT_EQ(0, handler.getTransformStack().size());
    handler.popTransform();  // nothing on an empty stack
    EXPECT_EQ(0, handler.getTransformStack().size());
}

TEST(RenderHandlerBase, AlignToPixelMovesAllCornersByTheSmallerCorrection) {
    RecordingRenderHandler handler;
    struct Case {
        float scale;
        float left;
        float right;
        float shift;
    };
    // In the first case the left edge lies at 10.2 * 2 = 20.4 on the grid and needs -0.4 / 2 =
    // -0.2; the right edge at 60.2 needs -0.2 / 2 = -0.1. The correction of smaller size moves
    // both edges, so the width is kept and only one edge is sure to land on the grid.
    const Case cases[] = {
        {2, 10.2f, 30.1f, -0.1f},  // -0.2 on the left, -0.1 on the right
        {2, 10.1f, 30.2f, -0.1f},  // the left edge wins
        {1, 4.7f, 9.0f, 0.0f},     // the right edge is on the grid already
        {1, 3.3f, 7.6f, -0.3f},    // -0.3 on the left against +0.4 on the right
    };
    for (const Case& c : cases) {
        // The scale and its inverse are stored as given, so the caller must keep the two
        // consistent.
        handler.setAlignmentScale(c.scale, 1 / c.scale);
        Point topLeft(c.left, 1), topRight(c.right, 1), bottomLeft(c.left, 9), bottomRight(c.right, 9);
        // The corners go in as pointers and are moved in place, the top pair first and the left
        // one first in each pair.
        Point* corners[4] = {&topLeft, &topRight, &bottomLeft, &bottomRight};
        handler.alignToPixel(corners);
        EXPECT_NEAR(c.left + c.shift, topLeft.m_x, 1e-5) << c.left;
        EXPECT_NEAR(c.right + c.shift, topRight.m_x, 1e-5) << c.left;
        EXPECT_NEAR(c.left + c.shift, bottomLeft.m_x, 1e-5) << c.left;
        EXPECT_NEAR(c.right + c.shift, bottomRight.m_x, 1e-5) << c.left;
        // The y values are whole numbers and so on the grid at both scales; they must come out
        // exactly equal.
        EXPECT_EQ(1.0f, topLeft.m_y);
        EXPECT_EQ(9.0f, bottomRight.m_y);
    }
}

TEST(BitmapCreation, WithoutAHandlerEveryFunctionGivesAnEmptyDummy) {
    // The dummies come only when no handler is installed, so one left over from another test has
    // to stop this one here.
    ASSERT_EQ(nullptr, getRenderHandler());
    ImageRGB rgb(4, 2);
    ImageRGBA rgba(3, 3);
    uint8_t alpha[4] = {1, 2, 3, 4};
    // The buffer is constructed in memory from malloc_internal and then handed over. The test
    // doesn't free it, so whatever does must match that allocator.
    MemBuf* native = new (malloc_internal(sizeof(MemBuf), MemHint_None)) MemBuf();
    BitmapInfo* made[] = {
        render::createBitmapInfoEmpty(100, 50),
        render::createBitmapInfoAlpha(2, 2, alpha, "glyph"),
        render::createBitmapInfoRGB(&rgb, "rgb"),
        render::createBitmapInfoRGBA(&rgba, "rgba"),
        render::createBitmapInfoNative(8, 8, native, "native"),
    };
    for (BitmapInfo* bitmap : made) {
        // Takes a reference on the new bitmap and releases it at the end of each pass. The
        // requested sizes, such as 100 x 50, aren't kept: a dummy reports 0 x 0.
        smart_ptr<BitmapInfo> held(bitmap);
        ASSERT_NE(nullptr, dynamic_cast<DummyBitmapInfo*>(bitmap));
        EXPECT_EQ(0, bitmap->getWidth());
        EXPECT_EQ(0, bitmap->getHeight());
        EXPECT_EQ(BitmapInfo::KIND_NONE, bitmap->getKind());
    }
}

TEST(BitmapCreation, TheHandlerGetsTheParametersOfEachKind) {
    // The handler is installed before initialize and removed after finalize, so the library has it
    // for its whole lifetime.
    RecordingRenderHandler::install();
    testsupport::SwfTestHost host;
    InitializationParameters params;
    params.m_hostInterface = &host;
    initialize(params);
    RecordingRenderHandler* handler = RecordingRenderHandler::current();
    ASSERT_NE(nullptr, handler);

    // One byte per texel, 3 x 2 = 6 in all, each different so that a shifted or swapped row would
    // be noticed.
    uint8_t glyph[3 * 2] = {0, 10, 20, 30, 40, 50};
    smart_ptr<BitmapInfo> alpha = render::createBitmapInfoAlpha(3, 2, glyph, "glyph");
    smart_ptr<BitmapInfo> empty = render::createBitmapInfoEmpty(100, 50);
    // Only the last two calls are compared, as earlier ones may have been recorded since the
    // handler was installed.
    EXPECT_EQ((std::vector<std::string>{"createBitmap 1 3x2 ", "createBitmap 1 100x50 "}),
              std::vector<std::string>(handler->calls.end() - 2, handler->calls.end()));
    const auto* glyphBitmap = dynamic_cast<const testsupport::RecordedBitmap*>(alpha.get_ptr());
    ASSERT_NE(nullptr, glyphBitmap);
    EXPECT_EQ(std::vector<uint8_t>(glyph, glyph + 6), glyphBitmap->pixels());
    // The name "glyph" passed at creation isn't kept on the bitmap.
    EXPECT_STREQ("", alpha->getName().c_str());
    // The placeholder: the nominal size, pixels of an 8 x 8 block with one opaque texel.
    const auto* block = dynamic_cast<const testsupport::RecordedBitmap*>(empty.get_ptr());
    ASSERT_NE(nullptr, block);
    // The pixels cover 8 x 8 = 64 bytes, not the 100 x 50 = 5000 that the reported size would
    // suggest, so the two must not be derived from each other.
    ASSERT_EQ(64u, block->pixels().size());
    EXPECT_EQ(255, block->pixels()[0]);
    for (size_t i = 1; i < 64; ++i) EXPECT_EQ(0, block->pixels()[i]);

    // The bitmaps are released while the library and the handler that made them still exist;
    // finalize comes after.
    alpha = nullptr;
    empty = nullptr;
    finalize();
    RecordingRenderHandler::uninstall();
}
