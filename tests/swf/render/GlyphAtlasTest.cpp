// Device-font glyphs: faces from the host's font files, glyph layout against FreeType's
// own metrics, rendering into the alpha atlas with its border, glows, eviction and the
// keys of faces and regions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>



#include "swf/core/Rect.h"
#include "swf/render/GlyphTextureCache.h"
#include "swf/runtime/FreeTypeFile.h"
#include "tests/swf/render/FontFixture.h"

using namespace swf;
using namespace swftest;

namespace {

// FreeType's own view of a glyph, for comparison.
class ReferenceFace {
public:
    // The checks are EXPECT because gtest's ASSERT macros return from the function, which a
    // constructor does not allow. A font that fails to open therefore leaves m_face null: the size
    // call and the destructor skip it, but load() would dereference it. A width of 0 passed to
    // FT_Set_Pixel_Sizes means "same as the height".
    ReferenceFace(const char* path, int pixelSize) {
        EXPECT_EQ(0, FT_Init_FreeType(&m_library));
        EXPECT_EQ(0, FT_New_Face(m_library, path, 0, &m_face)) << path;
        if (m_face) FT_Set_Pixel_Sizes(m_face, 0, FT_UInt(pixelSize));
    }
    // The face has to go before its library, since FT_Done_FreeType also destroys the faces still
    // open in it.
    ~ReferenceFace() {
        if (m_face) FT_Done_Face(m_face);
        FT_Done_FreeType(m_library);
    }
    // The slot belongs to the face and the next load overwrites it. Callers copy the metrics or
    // the bitmap header out, but a copied header still points at the slot's own pixels, so those
    // last only until the next load or the end of this object.
    FT_GlyphSlot load(int code, FT_Int32 flags) {
        EXPECT_EQ(0, FT_Load_Char(m_face, FT_ULong(code), flags));
        return m_face->glyph;
    }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

// Number of 16-pixel atlas cells that cover a length, at least one: 3 gives 31 / 16 = 1, 16 gives
// 1, 17 gives 32 / 16 = 2.
int cells(int pixels) { return (std::max(pixels, 16) + 15) / 16; }

// Each test calls start() before it uses atlas(), face() or region(), as all three go through the
// provider from glyphs().
class GlyphAtlas : public FontFixture {
protected:
    // Null when the fixture was started with an atlas size of 0 x 0.
    glyph_texture_cache* atlas() const { return glyphs()->getAtlas(); }
    face_entity* face(const char* name = "Arial") { return glyphs()->get_face_entity(name, false, false); }
    // The glyph's region in the atlas, or an empty one.
    Rect region(int code, int size, glyph_texture_cache::filter_info filter = {}) {
        // A request that yields no glyph leaves the rectangle as it was, so a width of 0 tells the
        // tests that no region was given.
        Rect out;
        atlas()->get_glyph_region(code, face(), size, filter, out);
        return out;
    }
    // One byte of coverage per pixel, with the atlas width as the row stride.
    uint8_t atlasPixel(int x, int y) const { return atlas()->getLockedPixels()[y * atlas()->getWidth() + x]; }
};

}  // namespace

TEST_F(GlyphAtlas, ALetterIsLaidOutAsFreeTypeMeasuresItAndRenderedInsideItsBorder) {
    m_host.setFont(kDejaVuSans);
    start();
    Rect bounds;
    float advance = 0;
    face_entity* used = nullptr;
    BitmapInfo* bitmap = glyphs()->getCharImage('A', "Arial", false, false, 24, &bounds, &advance, &used);
    ASSERT_NE(nullptr, bitmap);
    EXPECT_EQ(atlas()->getBitmap(), bitmap);
    EXPECT_EQ(face(), used);

    ReferenceFace reference(kDejaVuSans, 24);
    const FT_Glyph_Metrics metrics = reference.load('A', FT_LOAD_DEFAULT)->metrics;
    // FreeType measures in 1/64 pixel, while the advance is reported in 1/1024 of the font size.
    // At size 24, an advance of 16 pixels becomes 16 * 1024 / 24 = 682.67.
    EXPECT_FLOAT_EQ(float(metrics.horiAdvance) / 64.0f * 1024.0f / 24.0f, advance);
    // Two pixels are added for the border, one on each side. The call then rounds w and h to the
    // region's size, which is what the bounds are fractions of.
    int w = int(metrics.width / 64) + 2;
    int h = int(metrics.height / 64) + 2;
    TextureCache::getRegionSizeRequirement(w, h);
    // 128 is the two border pixels in 1/64 units. For a glyph 17 pixels wide in a region of 32,
    // this is (1088 + 128) / 64 = 19 pixels, so 19 / 32 = 0.594.
    const float xMax = float((metrics.width + 128) / 64) / float(w);
    const float yMax = float((metrics.height + 128) / 64) / float(h);
    EXPECT_FLOAT_EQ(xMax, bounds.m_x_max);
    EXPECT_FLOAT_EQ(yMax, bounds.m_y_max);
    // The minimum corner does not hold an edge but the glyph's origin, measured from the region's
    // top left as a fraction of the region. With a left bearing of 0 the origin lies one border
    // pixel in, 1 / 32 in the example above; vertically it is the baseline, the top bearing plus
    // one pixel down.
    EXPECT_FLOAT_EQ(-(float(metrics.horiBearingX) - 64) / float(metrics.width + 128) * xMax, bounds.m_x_min);
    EXPECT_FLOAT_EQ((float(metrics.horiBearingY) + 64) / float(metrics.height + 128) * yMax, bounds.m_y_min);

    // The rendered glyph sits one pixel in from the region's corner; everything else of
    // the region is clear.
    const Rect r = region('A', 24);
    // This load overwrites the slot; the metrics above were copied by value and stay valid.
    FT_GlyphSlot rendered = reference.load('A', FT_LOAD_RENDER);
    const FT_Bitmap& ink = rendered->bitmap;
    ASSERT_GT(ink.rows, 0u);
    // The region is sized by the bitmap's pitch, not its width, so padding bytes at the end of a
    // row count too: a pitch of 17 plus 2 needs two cells, 32 pixels.
    EXPECT_EQ(cells(int(ink.pitch) + 2) * 16, int(r.width()));
    EXPECT_EQ(cells(int(ink.rows) + 2) * 16, int(r.height()));
    int mismatches = 0;
    int inked = 0;
    for (int y = 0; y < int(r.height()); ++y) {
        for (int x = 0; x < int(r.width()); ++x) {
            // The ink occupies columns 1 to width and rows 1 to rows, hence the minus one when
            // reading FreeType's buffer.
            const bool inside = x >= 1 && y >= 1 && x <= int(ink.width) && y <= int(ink.rows);
            const uint8_t want = inside ? ink.buffer[(y - 1) * ink.pitch + (x - 1)] : 0;
            const uint8_t got = atlasPixel(int(r.m_x_min) + x, int(r.m_y_min) + y);
            if (got != want) ++mismatches;
            if (got) ++inked;
        }
    }
    EXPECT_EQ(0, mismatches);
    // A blank region would match a blank glyph, so a minimum of ink is asked for as well.
    EXPECT_GT(inked, 50);

    // A second request is a hit; the pixels reach the texture at the renderer's flush.
    EXPECT_EQ(1, atlas()->getUsedRegionCount());
    region('A', 24);
    EXPECT_EQ(1, atlas()->getUsedRegionCount());
    auto* recorded = dynamic_cast<testsupport::RecordedBitmap*>(atlas()->getBitmap());
    ASSERT_NE(nullptr, recorded);
    EXPECT_EQ(0, recorded->uploads());
    // Until here the glyph exists only in the locked pixels; however many requests came before,
    // unlocking uploads once.
    TextureCache::unlockAll(context());
    EXPECT_EQ(1, recorded->uploads());
}

TEST_F(GlyphAtlas, FacesAreAskedForOncePerKeyAndSharedPerFile) {
    m_host.setFont(kDejaVuSans);
    start();
    face_entity* arial = glyphs()->get_face_entity("Arial", false, false);
    ASSERT_NE(nullptr, arial);
    // A new name is a new key, so the host is asked again, but it answers with the same file and
    // the face already open for that file is returned.
    EXPECT_EQ(arial, glyphs()->get_face_entity("Verdana", false, false));
    EXPECT_EQ(arial, glyphs()->get_face_entity("Arial", true, true));
    EXPECT_EQ(arial, glyphs()->get_face_entity("Arial", false, false));
    // Four lookups after the first make three requests in all: the repeated plain "Arial" is
    // answered from its key without the host.
    EXPECT_EQ((std::vector<std::string>{"Arial", "Verdana", "ArialBI"}), m_host.fontRequestNames());
    EXPECT_STREQ("ArialBI", GlyphProvider::faceKey("Arial", true, true).c_str());
    EXPECT_STREQ("ArialI", GlyphProvider::faceKey("Arial", false, true).c_str());
    EXPECT_STREQ(kDejaVuSans, arial->getPath().c_str());
    // Read whole into memory, as the host asked.
    ASSERT_NE(nullptr, arial->getBytes());
    EXPECT_GT(arial->getBytes()->size(), 100000);
}

TEST_F(GlyphAtlas, AFaceTheHostNamesForOpeningIsReadThroughTheHostFile) {
    // With false the host gives only a path to open, so the face holds no bytes of its own.
    m_host.setFont(kDejaVuSans, false);
    start();
    face_entity* face = glyphs()->get_face_entity("Arial", false, false);
    ASSERT_NE(nullptr, face);
    EXPECT_EQ(nullptr, face->getBytes());
    Rect bounds;
    float advance = 0;
    // Layout here and rendering below both read glyph data after the face was opened, with no copy
    // of the whole file in memory.
    EXPECT_NE(nullptr, glyphs()->getCharImage('g', "Arial", false, false, 30, &bounds, &advance));
    EXPECT_GT(region('g', 30).width(), 0);
}

TEST_F(GlyphAtlas, AMissingFontIsLoggedOnceAndABrokenOneOnEveryRequest) {
    start();
    EXPECT_EQ(nullptr, glyphs()->get_face_entity("Nope", false, false));
    EXPECT_EQ(nullptr, glyphs()->get_face_entity("Nope", false, false));
    Rect bounds;
    float advance = 0;
    EXPECT_EQ(nullptr, glyphs()->getCharImage('A', "Nope", false, false, 12, &bounds, &advance));
    // The failed lookup is remembered under its key: three attempts, the last through
    // getCharImage, cost one request and one log line.
    EXPECT_EQ(1, m_host.fontRequests());
    EXPECT_EQ(std::vector<std::string>{"can't find font file 'Nope'\n"}, m_host.texts());

    m_host.clearLines();
    m_host.setFont(pathOf("missing.ttf"));
    // Here the host does name a file, but it cannot be opened. That failure is not remembered, so
    // both lookups ask and log again, bringing the requests to 1 + 2 = 3.
    EXPECT_EQ(nullptr, glyphs()->get_face_entity("Gone", false, false));
    EXPECT_EQ(nullptr, glyphs()->get_face_entity("Gone", false, false));
    EXPECT_EQ(2, countLogged("some error opening font '" + pathOf("missing.ttf") + "'"));
    EXPECT_EQ(3, m_host.fontRequests());
}

TEST_F(GlyphAtlas, ACharacterTheFaceDoesNotHaveHasNoDeviceGlyph) {
    m_host.setFont(kDroidSansFallback);
    start();
    Rect bounds;
    float advance = -1;
    // A Chinese character, which this fallback face does contain.
    EXPECT_NE(nullptr, glyphs()->getCharImage(0x4E2D, "Arial", false, false, 20, &bounds, &advance));
    EXPECT_GT(advance, 0);
    // The fallback face has no Latin letters: FreeType would give its empty box.
    advance = -1;
    EXPECT_EQ(nullptr, glyphs()->getCharImage('A', "Arial", false, false, 20, &bounds, &advance));
    // A missing character leaves the caller's advance untouched, so the -1 set above must survive.
    EXPECT_EQ(-1, advance);
    Rect untouched(1, 2, 3, 4);
    atlas()->get_glyph_region('A', face(), 20, {}, untouched);
    EXPECT_EQ(2, untouched.m_x_max);
    // The Chinese glyph did get an image above, yet no region is in use: getCharImage only lays a
    // glyph out, and it is get_glyph_region that takes space in the atlas.
    EXPECT_EQ(0, atlas()->getUsedRegionCount());
}

TEST_F(GlyphAtlas, PixelSizesBelowOneAfterScalingGiveNoGlyph) {
    m_host.setFont(kDejaVuSans);
    // The last argument scales the requested size to the rendered one: 1 becomes 0.5, which is
    // below one pixel, and 24 becomes 12.
    start(1024, 1024, 0, 0, true, 0.5f);
    Rect bounds;
    float advance = 0;
    EXPECT_EQ(nullptr, glyphs()->getCharImage('A', "Arial", false, false, 1, &bounds, &advance));
    EXPECT_EQ(nullptr, glyphs()->getCharImage('A', "Arial", false, false, 0, &bounds, &advance));
    // At size 24 the face renders at 12 pixels; the advance stays in units of the size.
    ASSERT_NE(nullptr, glyphs()->getCharImage('A', "Arial", false, false, 24, &bounds, &advance));
    ReferenceFace reference(kDejaVuSans, 12);
    // 1024 / 64 = 16. The 12-pixel advance is divided by the requested 24, not by 12, so it comes
    // out at about half of what an unscaled face reports.
    EXPECT_FLOAT_EQ(float(reference.load('A', FT_LOAD_DEFAULT)->metrics.horiAdvance) * 16.0f / 24.0f, advance);
    EXPECT_EQ(0, region('A', 1).width());
}

TEST_F(GlyphAtlas, AFullAtlasIsFlushedAndItsOldestGlyphsReusedBeforeAnyReset) {
    m_host.setFont(kDejaVuSans);
    // 128 / 16 = 8 cells each way. At size 9 each glyph takes a single cell, so the 65th distinct
    // glyph is the first that finds no free one.
    start(128, 128);  // 64 cells
    std::vector<int> codes;
    // 94 printable ASCII characters, then 206 from 0xc0 upwards, make 300 distinct codes. The face
    // must contain each of them, or the width check in the loop fails.
    for (int code = 0x21; code < 0x7f; ++code) codes.push_back(code);
    for (int code = 0xc0; codes.size() < 300; ++code) codes.push_back(code);
    // Drops the calls recorded during start-up, so that only flushes caused by the atlas are
    // counted.
    handler()->calls.clear();
    for (size_t i = 0; i < codes.size(); ++i) {
        ASSERT_GT(region(codes[i], 9).width(), 0) << codes[i];
        if (i + 1 == 64) EXPECT_EQ(64, atlas()->getUsedRegionCount());
        if (i + 1 == 65) {
            // The first glyph made room; the second is still there.
            EXPECT_EQ(std::vector<std::string>{"flush"}, handler()->calls);
            Rect out;
            EXPECT_EQ(nullptr, atlas()->findRegion(glyph_texture_cache::makeKey(codes[0], face(), 9, {})));
            EXPECT_NE(nullptr, atlas()->findRegion(glyph_texture_cache::makeKey(codes[1], face(), 9, {})));
        }
    }
    // Never reset: the atlas stays full of the latest glyphs.
    EXPECT_EQ(64, atlas()->getUsedRegionCount());
    // One flush for each glyph past the 64th, 236 in all. Drawing that is still batched may refer
    // to the cell about to be overwritten, so it has to go out first.
    EXPECT_EQ(300u - 64u, handler()->calls.size());
    EXPECT_NE(nullptr, atlas()->findRegion(glyph_texture_cache::makeKey(codes.back(), face(), 9, {})));
    // The survivors are codes 236 to 299; index 235 is the latest one evicted.
    EXPECT_EQ(nullptr, atlas()->findRegion(glyph_texture_cache::makeKey(codes[300 - 65], face(), 9, {})));
    EXPECT_TRUE(atlas()->verifyIntegrity());

    // A glyph larger than the whole atlas gets no region and leaves the atlas as it is.
    EXPECT_EQ(0, region('W', 400).width());
    EXPECT_EQ(64, atlas()->getUsedRegionCount());
}

TEST_F(GlyphAtlas, AGlowWidensTheRegionBySixPixelsAndSpreadsTheInk) {
    m_host.setFont(kDejaVuSans);
    start();
    ReferenceFace reference(kDejaVuSans, 8);
    // The range of sizes crosses cell boundaries. With a pitch of 10, the plain glyph needs 12
    // pixels and one cell, the glowing one 18 pixels and two.
    for (int size = 6; size <= 40; size += 2) {
        ReferenceFace sized(kDejaVuSans, size);
        const FT_Bitmap ink = sized.load('M', FT_LOAD_RENDER)->bitmap;
        const Rect plain = region('M', size);
        const Rect glow = region('M', size, {2, 0, 0});
        EXPECT_EQ(cells(int(ink.pitch) + 2) * 16, int(plain.width())) << size;
        EXPECT_EQ(cells(int(ink.pitch) + 2 + 6) * 16, int(glow.width())) << size;
        EXPECT_EQ(cells(int(ink.rows) + 2 + 6) * 16, int(glow.height())) << size;
    }
    // The glyph's full ink sits at (1 + 2, 1 + 2); the glow reaches two pixels left of it
    // and three right of it, as strong as the ink at the ink.
    const FT_Bitmap ink = reference.load('l', FT_LOAD_RENDER)->bitmap;
    const Rect glow = region('l', 8, {2, 0, 0});
    int first = -1;
    int last = -1;
    // Columns are the outer loop, so the first hit is the leftmost inked column and the last
    // assignment the rightmost.
    for (int x = 0; x < int(glow.width()); ++x) {
        for (int y = 0; y < int(glow.height()); ++y) {
            if (!atlasPixel(int(glow.m_x_min) + x, int(glow.m_y_min) + y)) continue;
            if (first < 0) first = x;
            last = x;
        }
    }
    // The ink covers columns 3 to width + 2. Two pixels to the left gives 1, three to the right
    // gives width + 5.
    EXPECT_EQ(1, first);
    EXPECT_EQ(int(ink.width) + 5, last);
    int strongest = 0;
    int inkPeak = 0;
    for (int y = 0; y < int(ink.rows); ++y) {
        for (int x = 0; x < int(ink.width); ++x) {
            strongest = std::max<int>(strongest, atlasPixel(int(glow.m_x_min) + 3 + x, int(glow.m_y_min) + 3 + y));
            inkPeak = std::max<int>(inkPeak, ink.buffer[y * ink.pitch + x]);
        }
    }
    EXPECT_EQ(inkPeak, strongest);
}

TEST_F(GlyphAtlas, SizesTwoHundredAndFiftySixApartShareARegion) {
    m_host.setFont(kDejaVuSans);
    start();
    const Rect small = region('A', 20);
    // 276 is 256 + 20, and the key cannot tell the two apart. The second request is a hit, so the
    // shared region keeps the glyph of whichever size was asked for first.
    const Rect large = region('A', 276);
    EXPECT_EQ(small.m_x_min, large.m_x_min);
    EXPECT_EQ(small.m_y_min, large.m_y_min);
    EXPECT_EQ(small.width(), large.width());
    EXPECT_EQ(1, atlas()->getUsedRegionCount());
    EXPECT_TRUE(glyph_texture_cache::makeKey('A', face(), 20, {}) == glyph_texture_cache::makeKey('A', face(), 276, {}));
}

TEST_F(GlyphAtlas, WithoutAnAtlasEachGlyphHasItsOwnImage) {
    m_host.setFont(kDejaVuSans);
    start(0, 0);
    EXPECT_EQ(nullptr, atlas());
    Rect bounds;
    float advance = 0;
    // With no atlas to defer to, getCharImage renders the glyph itself into a bitmap made for it.
    BitmapInfo* bitmap = glyphs()->getCharImage('A', "Arial", false, false, 24, &bounds, &advance);
    ASSERT_NE(nullptr, bitmap);
    ReferenceFace reference(kDejaVuSans, 24);
    const FT_Bitmap ink = reference.load('A', FT_LOAD_RENDER)->bitmap;
    // Powers of two, at least the pitch and 4 wide.
    int width = 4;
    while (width < int(ink.pitch)) width *= 2;
    // The height has no minimum like the width's 4. A glyph with a pitch of 17 and 18 rows gets an
    // image of 32 x 32.
    int height = 1;
    while (height < int(ink.rows)) height *= 2;
    EXPECT_EQ(width, bitmap->getWidth());
    EXPECT_EQ(height, bitmap->getHeight());
    // There is no border here, so the bounds end exactly at the ink.
    EXPECT_FLOAT_EQ(float(ink.width) / float(width), bounds.m_x_max);
    EXPECT_FLOAT_EQ(float(ink.rows) / float(height), bounds.m_y_max);
    auto* recorded = dynamic_cast<testsupport::RecordedBitmap*>(bitmap);
    ASSERT_NE(nullptr, recorded);
    // The middle pixel is compared with different strides: FreeType's rows are pitch bytes apart,
    // the image's rows its power-of-two width.
    EXPECT_EQ(ink.buffer[ink.pitch * (ink.rows / 2) + ink.width / 2],
              recorded->pixels()[size_t(width) * (ink.rows / 2) + ink.width / 2]);
}

TEST_F(GlyphAtlas, WithoutARendererGlyphsAreMeasuredButNotDrawn) {
    m_host.setFont(kDejaVuSans);
    start(1024, 1024, 0, 0, false);
    Rect bounds;
    float advance = 0;
    // Null here does not mean that nothing was measured: unlike for a missing character, the
    // advance and the bounds are filled in, so text can still be laid out.
    EXPECT_EQ(nullptr, glyphs()->getCharImage('A', "Arial", false, false, 24, &bounds, &advance));
    EXPECT_GT(advance, 0);
    EXPECT_GT(bounds.m_x_max, 0);
    EXPECT_EQ(0, region('A', 24).width());
    EXPECT_EQ(0, atlas()->getUsedRegionCount());
}

TEST_F(GlyphAtlas, ABlurredGlyphSpreadsItsInkAlongTheBlurredAxesOnly) {
    m_host.setFont(kDejaVuSans);
    start();
    // The full block: solid ink, so the blur's faint tails stay above zero.
    const int kBlock = 0x2588;
    ReferenceFace reference(kDejaVuSans, 12);
    const FT_Bitmap ink = reference.load(kBlock, FT_LOAD_RENDER)->bitmap;
    long inkSum = 0;
    for (unsigned y = 0; y < ink.rows; ++y)
        for (unsigned x = 0; x < ink.width; ++x) inkSum += ink.buffer[y * ink.pitch + x];
    struct Case {
        uint8_t blurX, blurY;
    } cases[] = {{3, 3}, {3, 0}, {0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.blurX) + "," + std::to_string(c.blurY));
        const Rect r = region(kBlock, 12, {0, c.blurX, c.blurY});
        // Each axis grows by blur + 1 on both sides, even an axis that is not blurred: a blur of 3
        // adds 8 pixels, a blur of 0 adds 2.
        EXPECT_EQ(cells(int(ink.pitch) + 2 + 2 * (c.blurX + 1)) * 16, int(r.width()));
        EXPECT_EQ(cells(int(ink.rows) + 2 + 2 * (c.blurY + 1)) * 16, int(r.height()));
        // The ink starts at (1 + blur x, 1 + blur y) and spreads by the blur on each side
        // of a blurred axis.
        int left = int(r.width()), right = -1, top = int(r.height()), bottom = -1;
        long sum = 0;
        for (int y = 0; y < int(r.height()); ++y) {
            for (int x = 0; x < int(r.width()); ++x) {
                const int value = atlasPixel(int(r.m_x_min) + x, int(r.m_y_min) + y);
                if (!value) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                sum += value;
            }
        }
        // (The outermost pixels of a tail may round down to nothing.)
        auto expectSpread = [](int blur, int size, int first, int last) {
            // Without blur on an axis the ink must keep its exact extent, from 1 to its size.
            if (!blur) {
                EXPECT_EQ(1, first);
                EXPECT_EQ(size, last);
                return;
            }
            // Blurred ink may reach from 1 to size + 2 * blur, and each end may fall one pixel
            // short. For a size of 10 and a blur of 3, the ink sits at 4 to 13 and spreads over 1
            // to 16, where 2 and 15 still pass.
            EXPECT_LE(first, 2);
            EXPECT_GE(last, size + 2 * blur - 1);
            EXPECT_LE(last, size + 2 * blur);
        };
        expectSpread(c.blurX, int(ink.width), left, right);
        expectSpread(c.blurY, int(ink.rows), top, bottom);
        // Spread, not lost: the total coverage stays within the rounding of each pixel.
        EXPECT_NEAR(double(inkSum), double(sum), double(ink.rows + 2 * c.blurY) * (ink.width + 2 * c.blurX));
    }
}

// EXPECT_EXIT runs the block in a child process, so the failing allocation hooks never reach the
// other tests. Error 64 is FreeType's out-of-memory code, 0x40.
TEST(GlyphProviderStart, AFreeTypeThatCannotStartEndsTheProcess) {
    // FreeType allocates through the player: a heap that gives nothing stops its start.
    EXPECT_EXIT(
        {
            setAllocHooks([](size_t) -> void* { return nullptr; }, [](void*) {});
            GlyphProvider provider(0, 0, 1.0f);
        },
        ::testing::ExitedWithCode(1), "can't init FreeType!  error = 64");
}
