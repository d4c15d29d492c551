// The video frame converter: YCbCr triples against the BT.601 formula, a frame placed in
// the corner of a power-of-two texture made by the render handler, odd sizes with chroma
// planes of half size, and the frames it refuses (each for its own reason).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "swf/core/Image.h"
#include "swf/core/VideoHandler.h"
#include "swf/runtime/BitmapInfo.h"
#include "tests/support/swf/MovieFixture.h"
#include "tests/support/swf/RecordingRenderHandler.h"

using swf::VideoHandler;

namespace {

// Fixture for the tests that watch the log as well as the result: a refused frame is seen both in
// the false that convertFrame returns and in the lines m_host keeps. The pixel test below does
// without it, since toRGB is static and needs no player.
class VideoHandlerTest : public swftest::MovieFixture {
protected:
    // Counts the error lines whose text starts with "VideoHandler": find has to return 0, so a
    // line that only mentions the name further on is left out. It counts from the last
    // m_host.clearLines(), so a test that wants an exact number clears first.
    int errors() const {
        return static_cast<int>(std::count_if(m_host.lines().begin(), m_host.lines().end(),
                                              [](const testsupport::SwfTestHost::LogLine& line) {
                                                  return line.error && line.text.find("VideoHandler") == 0;
                                              }));
    }
};

// A plane of width x height whose samples are made by value(x, y), rows padded by 3 bytes.
struct TestPlane {
    // pitch is declared before bytes and so is ready when the body sizes the buffer. With width 5
    // the pitch is 8, so sample (0, 1) lies at byte 8; a converter that stepped by width would
    // read the 0xEE padding at byte 5 instead.
    TestPlane(int width, int height, int (*value)(int x, int y)) : pitch(width + 3) {
        bytes.assign(static_cast<size_t>(pitch) * height, 0xEE);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) bytes[static_cast<size_t>(y) * pitch + x] = static_cast<uint8_t>(value(x, y));
        }
        // The plane only borrows the buffer of bytes. It stays valid while this TestPlane lives
        // and bytes is not resized, and a copied TestPlane would still point into the original's
        // buffer.
        plane.data = bytes.data();
        plane.width = width;
        plane.height = height;
        plane.pitch = pitch;
    }
    uint8_t at(int x, int y) const { return bytes[static_cast<size_t>(y) * pitch + x]; }

    int pitch;
    std::vector<uint8_t> bytes;
    VideoHandler::Plane plane;
};

// Luma runs from 16 to 235, with different steps across and down: (1, 0) gives 23 and (0, 1) gives
// 19, so swapped axes or a neighbouring sample change the result.
int LumaRamp(int x, int y) { return 16 + (x * 7 + y * 3) % 220; }
int BlueRamp(int x, int y) { return 40 + (x * 5 + y * 11) % 180; }
// Runs down from 200 to 51 where BlueRamp starts at 40 and climbs, so swapped chroma planes show
// up in the pixels.
int RedRamp(int x, int y) { return 200 - (x * 3 + y * 7) % 150; }

}  // namespace

TEST(VideoHandlerPixels, TriplesFollowTheBt601FormulaRoundedAndClamped) {
    // The last two rows leave the range at several channels but keep green inside it. At the top G
    // = 278.20 - 49.78 - 103.25 = 125.16, at the bottom G = -18.62 + 50.18 + 104.06 = 135.62,
    // which rounds up to 136.
    struct Case {
        const char* what;
        int y, cb, cr;
        uint8_t r, g, b;
    };
    // Worked out from the formula: red R = 1.164 x 65 + 1.596 x 112 = 254.41, G = -0.50,
    // B = -0.99; green G = 150.16 + 29.01 + 76.42 = 255.59 (clamped), B = 0.90; blue B =
    // 29.1 + 225.90 = 255.00.
    const Case cases[] = {
        {"black", 16, 128, 128, 0, 0, 0},
        {"white", 235, 128, 128, 255, 255, 255},
        {"grey", 126, 128, 128, 128, 128, 128},
        {"red", 81, 90, 240, 254, 0, 0},
        {"green", 145, 54, 34, 0, 255, 1},
        {"blue", 41, 240, 110, 0, 0, 255},
        {"below black", 0, 128, 128, 0, 0, 0},
        {"everything at the top", 255, 255, 255, 255, 125, 255},
        {"everything at the bottom", 0, 0, 0, 0, 136, 0},
    };
    for (const Case& c : cases) {
        uint8_t rgb[3] = {};
        VideoHandler::toRGB(c.y, c.cb, c.cr, rgb);
        EXPECT_EQ(rgb[0], c.r) << c.what;
        EXPECT_EQ(rgb[1], c.g) << c.what;
        EXPECT_EQ(rgb[2], c.b) << c.what;
    }
    // Across the cube: within half a unit of the formula, clamped.
    for (int y = 0; y < 256; y += 5) {
        // Steps of 5 hit both ends of the range, because 255 = 51 x 5. That makes 52 values per
        // axis and 140,608 triples.
        for (int cb = 0; cb < 256; cb += 5) {
            for (int cr = 0; cr < 256; cr += 5) {
                double l = 1.164 * (y - 16);
                double want[3] = {l + 1.596 * (cr - 128), l - 0.392 * (cb - 128) - 0.813 * (cr - 128),
                                  l + 2.017 * (cb - 128)};
                uint8_t rgb[3] = {};
                VideoHandler::toRGB(y, cb, cr, rgb);
                for (int i = 0; i < 3; ++i) {
                    // Rounding to the nearest integer is off by at most 0.5; the extra 1e-9
                    // absorbs the double arithmetic of the formula. ASSERT stops at the first bad
                    // triple instead of printing thousands.
                    ASSERT_NEAR(rgb[i], std::min(255.0, std::max(0.0, want[i])), 0.5 + 1e-9) << y << " " << cb << " " << cr;
                }
            }
        }
    }
}

TEST_F(VideoHandlerTest, AFrameGoesIntoTheCornerOfThePowerOfTwoTexture) {
    // Neither side is a power of two, so the 128 x 64 texture has a margin both to the right and
    // below. Luma and chroma rows also differ in pitch, 103 against 53 bytes.
    TestPlane y(100, 60, LumaRamp);
    TestPlane cb(50, 30, BlueRamp);
    TestPlane cr(50, 30, RedRamp);
    VideoHandler video;
    EXPECT_EQ(video.getBitmap(), nullptr);
    ASSERT_TRUE(video.convertFrame(y.plane, cb.plane, cr.plane));

    auto* bitmap = dynamic_cast<testsupport::RecordedBitmap*>(video.getBitmap());
    ASSERT_NE(bitmap, nullptr) << "made by the render handler";
    EXPECT_EQ(bitmap->getKind(), swf::BitmapInfo::KIND_RGBA);
    EXPECT_EQ(bitmap->getWidth(), 100);
    EXPECT_EQ(bitmap->getHeight(), 60);
    // The bitmap reports the picture's size, and the scales give the share of the texture it
    // fills: 100 / 128 = 0.78125 across and 60 / 64 = 0.9375 down.
    EXPECT_FLOAT_EQ(bitmap->getScaleU(), 100.0f / 128);
    EXPECT_FLOAT_EQ(bitmap->getScaleV(), 60.0f / 64);
    ASSERT_NE(video.getImage(), nullptr);
    EXPECT_EQ(video.getImage()->m_width, 128);
    EXPECT_EQ(video.getImage()->m_height, 64);

    const std::vector<uint8_t>& pixels = bitmap->pixels();
    ASSERT_EQ(pixels.size() % 64, 0u);
    // The row length is derived from the byte count, so the test accepts padded rows as long as
    // each holds at least 128 x 4 = 512 bytes.
    size_t pitch = pixels.size() / 64;
    ASSERT_GE(pitch, 128u * 4);
    int wrong = 0;
    for (int row = 0; row < 64; ++row) {
        for (int x = 0; x < 128; ++x) {
            const uint8_t* texel = &pixels[row * pitch + x * 4];
            uint8_t want[4] = {0, 0, 0, 0};
            if (x < 100 && row < 60) {
                // One chroma sample serves a 2 x 2 block of luma: the last pixel (99, 59) takes
                // chroma (49, 29), the last sample of the 50 x 30 planes.
                VideoHandler::toRGB(y.at(x, row), cb.at(x / 2, row / 2), cr.at(x / 2, row / 2), want);
                want[3] = 255;
            }
            // Adds 1 for a texel that differs in any of its four bytes, so a broken conversion
            // gives one failure with a count rather than up to 8192 messages.
            wrong += !std::equal(want, want + 4, texel);
        }
    }
    EXPECT_EQ(wrong, 0) << "the picture in the corner, transparent black around it";
    EXPECT_EQ(errors(), 0);
}

TEST_F(VideoHandlerTest, OddSizesAndChromaPlanesOfEitherSize) {
    struct Case {
        int width, height, chromaWidth, chromaHeight;
        // Each side is rounded up to a power of two on its own: 5 becomes 8, 3 becomes 4, while 1
        // and 64 stay as they are.
        int textureWidth, textureHeight;
    };
    const Case cases[] = {
        {5, 3, 3, 2, 8, 4},    // half, rounded up
        {5, 3, 5, 3, 8, 4},    // full size
        {7, 1, 4, 1, 8, 1},    // halved across only
        {1, 1, 1, 1, 1, 1},
        {64, 64, 32, 32, 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " with " << c.chromaWidth << "x"
                                        << c.chromaHeight);
        TestPlane y(c.width, c.height, LumaRamp);
        TestPlane cb(c.chromaWidth, c.chromaHeight, BlueRamp);
        TestPlane cr(c.chromaWidth, c.chromaHeight, RedRamp);
        VideoHandler video;
        ASSERT_TRUE(video.convertFrame(y.plane, cb.plane, cr.plane));
        const swf::ImageRGBA* image = video.getImage();
        EXPECT_EQ(image->m_width, c.textureWidth);
        EXPECT_EQ(image->m_height, c.textureHeight);
        // The last luma sample takes the last chroma sample.
        int x = c.width - 1, row = c.height - 1;
        // Each axis decides for itself whether chroma is full size or halved. For 7 x 1 with 4 x 1
        // chroma, x = 6 maps to 3 while row 0 stays 0; for 5 x 3 with 3 x 2, (4, 2) maps to (2,
        // 1).
        int cx = c.chromaWidth == c.width ? x : x / 2;
        int cy = c.chromaHeight == c.height ? row : row / 2;
        uint8_t want[3] = {};
        VideoHandler::toRGB(y.at(x, row), cb.at(cx, cy), cr.at(cx, cy), want);
        const uint8_t* texel = image->m_data + static_cast<size_t>(row) * image->m_pitch + x * 4;
        EXPECT_TRUE(std::equal(want, want + 3, texel));
        EXPECT_EQ(texel[3], 255);
    }
}

TEST_F(VideoHandlerTest, FramesThatDoNotFitAreRefusedAndTheLastBitmapStays) {
    TestPlane y(6, 4, LumaRamp);
    TestPlane chroma(3, 2, BlueRamp);
    VideoHandler video;
    // A good frame has to come first, so that there is a bitmap for the refusals to leave alone.
    // Using one plane for both chroma inputs is enough here, as only sizes matter.
    ASSERT_TRUE(video.convertFrame(y.plane, chroma.plane, chroma.plane));
    swf::BitmapInfo* good = video.getBitmap();
    m_host.clearLines();

    // Frames past 4096 along a side whose planes fit together: only their size refuses them.
    TestPlane wide(4097, 1, LumaRamp);
    // 2049 is half of 4097 rounded up, so the chroma passes the fit check and the size limit is
    // what gets reported.
    TestPlane wideChroma(2049, 1, BlueRamp);
    TestPlane tall(1, 4097, LumaRamp);
    TestPlane tallChroma(1, 2049, BlueRamp);
    // For a 6 x 4 frame chroma may be 6 or 3 wide, and 2 is neither. Both chroma inputs use this
    // plane, so they agree with each other and the reason is the frame's size.
    TestPlane wrongChroma(2, 2, BlueRamp);
    TestPlane otherRed(3, 1, RedRamp);
    VideoHandler::Plane empty;
    VideoHandler::Plane shortRows = y.plane;
    // One byte less than the width of 6. Only the description changes; the data pointer still
    // refers to the buffer of y.
    shortRows.pitch = 5;
    struct Case {
        const char* what;
        VideoHandler::Plane y, cb, cr;
        const char* reason;
    };
    const Case cases[] = {
        {"wider than 4096", wide.plane, wideChroma.plane, wideChroma.plane, "larger than 4096 x 4096"},
        {"taller than 4096", tall.plane, tallChroma.plane, tallChroma.plane, "larger than 4096 x 4096"},
        {"chroma of neither size", y.plane, wrongChroma.plane, wrongChroma.plane, "do not fit a frame"},
        {"chroma planes that differ", y.plane, chroma.plane, otherRed.plane, "do not fit together"},
        {"no luma", empty, chroma.plane, chroma.plane, "do not fit together"},
        {"rows shorter than the width", shortRows, chroma.plane, chroma.plane, "do not fit together"},
    };
    int refused = 0;
    for (const Case& c : cases) {
        EXPECT_FALSE(video.convertFrame(c.y, c.cb, c.cr)) << c.what;
        // refused goes up before the comparison, so every case must add exactly one error, neither
        // none nor two.
        EXPECT_EQ(errors(), ++refused) << c.what << ": one log line each";
        EXPECT_NE(m_host.lines().back().text.find(c.reason), std::string::npos) << c.what << ": " << m_host.lines().back().text;
        EXPECT_EQ(video.getBitmap(), good) << c.what;
    }

    // 4096 itself is still a frame.
    TestPlane widest(4096, 1, LumaRamp);
    TestPlane widestChroma(2048, 1, BlueRamp);
    // The same handler must still accept a frame after the refusals, and without a new error line.
    // 4096 is a power of two already, so the texture is no wider than the picture.
    ASSERT_TRUE(video.convertFrame(widest.plane, widestChroma.plane, widestChroma.plane));
    EXPECT_EQ(video.getImage()->m_width, 4096);
    EXPECT_EQ(errors(), refused);
}
