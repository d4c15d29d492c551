// The raster filters: the Gaussian kernel, where a blur's result lands and what it
// gathers at the edges, radii beyond the kernel, blurs below a pixel, and the other kinds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "swf/render/FilterEngine.h"

using namespace swf;

namespace {

// Runs blurs, shadows and other filter kinds over tiny hand-made images and compares the bytes
// that come out. Each case wraps two byte vectors as rasters with tightly packed rows, puts them
// with a filter into params and calls apply, or one blur pass directly. The rasters only point
// into the vectors, so the vectors must outlive the call and keep their size. Because apply can
// exchange source and destination inside params, results are read through p.destination rather
// than from the vector first given as the target.
FilterEngine::Raster raster(std::vector<uint8_t>& bytes, int width, int height, int bytesPerPixel) {
    FilterEngine::Raster r;
    r.data = bytes.data();
    r.width = width;
    r.height = height;
    r.pitch = width * bytesPerPixel;
    r.bytesPerPixel = bytesPerPixel;
    return r;
}

// One pass only, so an expected pixel can be worked out from a single application of the kernel.
Filter blur(float x, float y) {
    Filter filter;
    filter.m_kind = Filter::BLUR;
    filter.m_blurX = x;
    filter.m_blurY = y;
    filter.m_blurPasses = 1;
    return filter;
}

}  // namespace

// Radius 1 means three taps. The outer weights are exp(-2) = 0.135 against 1 in the middle;
// divided by their sum 1.271 they become 0.107 and 0.787.
TEST(FilterEngineTest, TheKernelOfRadiusOneIsNormalised) {
    float kernel[3];
    gaussian_kernel(kernel, 1);
    const float e = std::exp(-2.0f);
    EXPECT_NEAR(kernel[0], e / (1 + 2 * e), 1e-6);
    EXPECT_NEAR(kernel[0], 0.107f, 1e-3);
    EXPECT_NEAR(kernel[1], 0.787f, 1e-3);
    EXPECT_FLOAT_EQ(kernel[0], kernel[2]);
}

TEST(FilterEngineTest, AHorizontalBlurLandsInTheDestinationAndFadesAtTheRowEnds) {
    std::vector<uint8_t> source = {200, 200, 200, 200, 200, 200, 200, 200};
    std::vector<uint8_t> target(8, 7);
    Filter filter = blur(2, 0);
    FilterEngine::params p;
    p.filter = &filter;
    p.source = raster(source, 8, 1, 1);
    p.destination = raster(target, 8, 1, 1);
    FilterEngine::apply(p);
    // With only the horizontal axis blurred, the result has to end in the buffer the caller
    // supplied, not in the source.
    EXPECT_EQ(p.destination.data, target.data());
    float kernel[5];
    gaussian_kernel(kernel, 2);
    // The first pixel gathers only the offsets 0 .. 2.
    EXPECT_EQ(target[0], static_cast<uint8_t>(200 * (kernel[2] + kernel[3] + kernel[4])));
    // Pixel 4 has all five taps inside the row, so the weights add up to 1 and the value stays
    // 200; 199 allows for float rounding before the cut to a byte.
    EXPECT_GE(target[4], 199);
    EXPECT_EQ(source[0], 200);
}

TEST(FilterEngineTest, FourBytePixelsComeOutPremultiplied) {
    // Three rows of one pixel, half-transparent red. The middle row has all three taps, so nothing
    // fades: alpha stays 128 and red becomes 255 * 128 / 255 = 128.
    std::vector<uint8_t> source = {255, 0, 0, 128, 255, 0, 0, 128, 255, 0, 0, 128};
    std::vector<uint8_t> target(12, 0);
    Filter filter = blur(0, 1);
    FilterEngine::params p;
    p.filter = &filter;
    p.source = raster(source, 1, 3, 4);
    p.destination = raster(target, 1, 3, 4);
    FilterEngine::apply(p);
    const uint8_t* middle = p.destination.data + 4;
    EXPECT_NEAR(middle[3], 128, 1);
    EXPECT_NEAR(middle[0], 128, 1);
    EXPECT_EQ(middle[1], 0);
}

TEST(FilterEngineTest, RadiiBeyondTheKernelAreLimitedAndBlursBelowAPixelCopy) {
    const int width = 300;
    std::vector<uint8_t> source(width, 0);
    std::fill(source.begin() + 150, source.end(), 255);  // an edge at 150
    // Calls the row pass alone, so what is compared is one horizontal blur. The target starts at
    // 9, which makes a pixel left unwritten visible.
    auto blurredAlongTheRow = [&](float amount) {
        std::vector<uint8_t> target(width, 9);
        Filter filter = blur(amount, amount);
        FilterEngine::params p;
        p.filter = &filter;
        p.source = raster(source, width, 1, 1);
        p.destination = raster(target, width, 1, 1);
        FilterEngine::applyBlurH(p);
        return target;
    };
    // Radius 128: 257 taps at most, so the pixels more than 128 before the edge gather
    // nothing (a radius of 200 would give the first one 12).
    const std::vector<uint8_t> wide = blurredAlongTheRow(200);
    EXPECT_EQ(wide, blurredAlongTheRow(128));
    // Pixel x reaches as far as x + 128, and 22 + 128 = 150 is the first to touch the edge, so 0
    // to 21 stay black.
    for (int x = 0; x < 22; ++x) EXPECT_EQ(wide[size_t(x)], 0) << x;
    EXPECT_GT(wide[149], 100);

    Filter fine = blur(0.5f, 0.5f);
    // Filled with 9 so that a pass which skips its work instead of copying would be noticed.
    std::vector<uint8_t> stale(width, 9);
    FilterEngine::params q;
    q.filter = &fine;
    q.source = raster(source, width, 1, 1);
    q.destination = raster(stale, width, 1, 1);
    FilterEngine::apply(q);
    const std::vector<uint8_t> result(q.destination.data, q.destination.data + width);
    EXPECT_EQ(result, source);
}

// One axis below a pixel: its pass copies what the other axis blurred, so the result is
// that one pass, wherever the swaps leave it.
TEST(FilterEngineTest, ABlurBelowAPixelOnOneAxisKeepsTheOtherAxisBlur) {
    const int side = 9;
    std::vector<uint8_t> source(side * side, 0);
    // Row 4 and column 4 are lit, so a pass in either direction has an arm to spread and changes
    // the picture.
    for (int i = 0; i < side; ++i) source[size_t(4 * side + i)] = source[size_t(i * side + 4)] = 240;  // a cross
    struct Case {
        float x, y;
        bool alongRows;
    };
    for (const Case& c : {Case{2, 0.5f, true}, Case{0.5f, 2, false}}) {
        SCOPED_TRACE(testing::Message() << c.x << " x " << c.y);
        Filter filter = blur(c.x, c.y);
        std::vector<uint8_t> once(source.size(), 0);
        FilterEngine::params pass;
        pass.filter = &filter;
        pass.source = raster(source, side, side, 1);
        pass.destination = raster(once, side, side, 1);
        if (c.alongRows)
            FilterEngine::applyBlurH(pass);
        else
            FilterEngine::applyBlurV(pass);
        // Without this, a pass that merely copied would make the comparison below succeed for
        // nothing.
        ASSERT_NE(once, source);

        // The result may land in either buffer, so apply gets a copy and the cross stays intact
        // for the next case.
        std::vector<uint8_t> from = source;
        std::vector<uint8_t> to(source.size(), 9);
        FilterEngine::params p;
        p.filter = &filter;
        p.source = raster(from, side, side, 1);
        p.destination = raster(to, side, side, 1);
        FilterEngine::apply(p);
        const std::vector<uint8_t> result(p.destination.data, p.destination.data + source.size());
        EXPECT_EQ(result, once);
    }
}

TEST(FilterEngineTest, AShadowCopiesAGlowLeavesNothingAndOtherKindsDoNothing) {
    std::vector<uint8_t> source = {1, 2, 3, 4};
    struct Row {
        int kind;
        std::vector<uint8_t> result;
    };
    for (const Row& row : {Row{Filter::DROP_SHADOW, {1, 2, 3, 4}}, Row{Filter::GLOW, {0, 0, 0, 0}},
                           Row{Filter::COLOR_MATRIX, {9, 9, 9, 9}}}) {
        std::vector<uint8_t> from = source;
        // The 9s tell a destination that was cleared (glow gives 0) from one that was never
        // written (colour matrix leaves 9).
        std::vector<uint8_t> to(4, 9);
        Filter filter;
        filter.m_kind = row.kind;
        FilterEngine::params p;
        p.filter = &filter;
        p.source = raster(from, 2, 2, 1);
        p.destination = raster(to, 2, 2, 1);
        FilterEngine::apply(p);
        const std::vector<uint8_t> result(p.destination.data, p.destination.data + 4);
        EXPECT_EQ(result, row.result) << row.kind;
    }
}
