// Bitmap fonts from ".fnt" files: the header and offset table, run-length decoding, glyph
// metrics and layout, the RGBA atlas, the provider's cache, and files that lie.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/Rect.h"
#include "swf/render/DefaultBitmapFontEntity.h"
#include "tests/support/Files.h"
#include "tests/support/FntWriter.h"
#include "tests/swf/render/FontFixture.h"

using namespace swf;
using namespace swftest;
using testsupport::Bytes;
using testsupport::FntFont;
using testsupport::FntGlyph;
using testsupport::fntPixel;

namespace {

// Builds small fonts in memory, writes them as files and registers them with the fixture's host,
// then starts a renderer whose atlas has the size the test asks for. From there a font is asked
// for by name, and its glyphs are read either straight from the entity, as decoded pixels and
// metrics, or through the atlas, as regions and texture bounds. A font must be registered before
// its name is first asked for, because the provider keeps its answer. The host also records font
// requests and logged lines, which several tests count.
const uint32_t kRed = fntPixel(255, 0, 0, 255);
const uint32_t kHalfBlue = fntPixel(0, 0, 255, 128);
const uint32_t kGreen = fntPixel(0, 255, 0, 255);

// Left and right are the first and last inked columns, both included: 1 and 4 make an ink four
// columns wide.
FntGlyph glyph(uint16_t left, uint16_t right, const Bytes& packets) {
    FntGlyph g;
    g.left = left;
    g.right = right;
    g.packets = packets;
    return g;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// 6 x 1 cells, slots for 'A' (a run and a literal), 'B' (empty) and 'C'.
FntFont smallFont() {
    FntFont font;
    font.width = 6;
    font.height = 1;
    font.baseline = 1;
    font.firstCode = 'A';
    // The run of four and the literal of two fill the cell's six pixels exactly.
    font.glyphs.push_back(glyph(1, 4, concat({testsupport::fntRun(4, kRed), testsupport::fntLiteral({kHalfBlue, kGreen})})));
    FntGlyph empty;
    // The empty slot keeps its place in the table, so the glyph after it still answers to 'C'.
    empty.empty = true;
    font.glyphs.push_back(empty);
    font.glyphs.push_back(glyph(0, 5, testsupport::fntRun(6, kGreen)));
    return font;
}

class BitmapFonts : public FontFixture {
protected:
    std::string writeFont(const std::string& name, const Bytes& bytes) {
        testsupport::writeFile(pathOf(name), bytes);
        return pathOf(name);
    }
    default_bitmap_font_entity* fontNamed(const char* name) {
        return static_cast<default_bitmap_font_entity*>(bitmapGlyphs()->get_font_entity(name, false, false));
    }
    // A refused glyph gives an empty vector, which tells it apart from a glyph whose cell is
    // merely clear: that one gives width x height zeros.
    std::vector<uint32_t> decoded(bitmap_font_entity* font, int code) {
        bitmap_glyph_data data;
        if (!font->getCharImage(&data, code, 16, nullptr)) return {};
        return std::vector<uint32_t>(data.m_pixels, data.m_pixels + data.m_width * data.m_height);
    }
};

}  // namespace

TEST_F(BitmapFonts, RunsAndLiteralsDecodeIntoTheCellAndTheAtlasGetsRedGreenBlueAlpha) {
    m_host.setFont(writeFont("small.fnt", testsupport::fntBytes(smallFont())));
    start(0, 0, 64, 64);
    default_bitmap_font_entity* font = fontNamed("Pixel");
    ASSERT_NE(nullptr, font);
    EXPECT_EQ((std::vector<uint32_t>{kRed, kRed, kRed, kRed, kHalfBlue, kGreen}), decoded(font, 'A'));

    Rect out;
    bitmapGlyphs()->getAtlas()->get_glyph_region('A', font, 16, out);
    EXPECT_EQ(16, out.width());
    // The atlas is 64 pixels wide at 4 bytes each, so a row takes 256 bytes.
    const uint8_t* row = bitmapGlyphs()->getAtlas()->getLockedPixels() + int(out.m_y_min) * 64 * 4 + int(out.m_x_min) * 4;
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255, 255, 0, 0, 255}), std::vector<uint8_t>(row, row + 8));
    // Byte 16 is the fifth pixel: the half-transparent blue, the green, then a clear pixel just
    // right of the six-pixel cell.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 128, 0, 255, 0, 255, 0, 0, 0, 0}), std::vector<uint8_t>(row + 16, row + 28));
    // The row below the glyph is clear.
    EXPECT_EQ(std::vector<uint8_t>(24, 0), std::vector<uint8_t>(row + 64 * 4, row + 64 * 4 + 24));
}

TEST_F(BitmapFonts, OnlyCodesOfFilledSlotsHaveGlyphs) {
    m_host.setFont(writeFont("small.fnt", testsupport::fntBytes(smallFont())));
    start(0, 0, 64, 64);
    default_bitmap_font_entity* font = fontNamed("Pixel");
    ASSERT_NE(nullptr, font);
    struct Case {
        int code;
        // The slots cover 'A' to 'C', so the codes on either side fall outside the table. The two
        // extreme codes check that taking the first code away does not lead back into it.
        bool glyph;
    } cases[] = {{'A' - 1, false}, {'A', true}, {'B', false}, {'C', true}, {'D', false}, {-1, false}, {0x7fffffff, false}};
    for (const Case& c : cases) {
        bitmap_glyph_metrics metrics;
        EXPECT_EQ(c.glyph, font->getCharImage(nullptr, c.code, 16, &metrics)) << c.code;
    }
    // A size of 0 is refused even for a code that has a glyph.
    EXPECT_FALSE(font->getCharImage(nullptr, 'A', 0, nullptr));
}

TEST_F(BitmapFonts, MetricsAndLayoutFollowTheCellAndTheInk) {
    FntFont font;
    font.width = 10;
    font.height = 12;
    font.baseline = 9;
    font.extraAdvance = 1;
    font.sizeValue = 0;
    // 120 pixels fill the 10 x 12 cell.
    font.glyphs.push_back(glyph(1, 8, testsupport::fntRun(120, kRed)));
    m_host.setFont(writeFont("ten.fnt", testsupport::fntBytes(font)));
    start(0, 0, 64, 64);
    bitmap_font_entity* entity = bitmapGlyphs()->get_font_entity("Ten", false, false);
    ASSERT_NE(nullptr, entity);
    // A size value of 0 keeps the height at 1.
    EXPECT_EQ(1.0f, entity->getHeight());
    bitmap_glyph_metrics metrics;
    ASSERT_TRUE(entity->getCharImage(nullptr, 'A', 32, &metrics));
    EXPECT_EQ(288, metrics.m_advance);  // int((8 - 1 + 1 + 1) x 1024 / 32)
    EXPECT_EQ(1, metrics.m_left);
    EXPECT_EQ(9, metrics.m_baseline);
    EXPECT_EQ(10, metrics.m_width);
    EXPECT_EQ(12, metrics.m_height);

    Rect bounds;
    float advance = 0;
    EXPECT_EQ(bitmapGlyphs()->getAtlas()->getBitmap(), entity->getCharImage('A', 32, &bounds, &advance));
    EXPECT_EQ(288, advance);
    // The bounds are the metrics over 16: left 1, width 10, baseline 9 and height 12. The upper
    // edge is thus the baseline row, not the top of the cell.
    EXPECT_FLOAT_EQ(1.0f / 16, bounds.m_x_min);
    EXPECT_FLOAT_EQ(10.0f / 16, bounds.m_x_max);
    EXPECT_FLOAT_EQ(9.0f / 16, bounds.m_y_min);
    EXPECT_FLOAT_EQ(12.0f / 16, bounds.m_y_max);
    EXPECT_EQ(nullptr, entity->getCharImage('B', 32, &bounds, &advance));

    // Only the size value differs from the font above, so the change in height comes from it
    // alone.
    FntFont sized = font;
    sized.sizeValue = 24;
    m_host.setFont("Sized", writeFont("sized.fnt", testsupport::fntBytes(sized)), true);
    EXPECT_EQ(1024.0f, bitmapGlyphs()->get_font_entity("Sized", false, false)->getHeight());
}

TEST_F(BitmapFonts, TheProviderCachesEveryAnswerAndSharesAFileByPath) {
    const std::string path = writeFont("small.fnt", testsupport::fntBytes(smallFont()));
    m_host.setFont(path);
    m_host.setFont("Device", kDejaVuSans, true);
    start(0, 0, 64, 64);
    bitmap_font_entity* pixel = bitmapGlyphs()->get_font_entity("Pixel", false, false);
    ASSERT_NE(nullptr, pixel);
    EXPECT_EQ(pixel, bitmapGlyphs()->get_font_entity("pixel", false, false));
    // A bold request is a key of its own and reaches the host as "OtherB", but the host names the
    // same file, so the entity is shared.
    EXPECT_EQ(pixel, bitmapGlyphs()->get_font_entity("Other", true, false));
    EXPECT_EQ(nullptr, bitmapGlyphs()->get_font_entity("Device", false, false));
    // A null answer is kept as well: the second call adds no request to the list below.
    EXPECT_EQ(nullptr, bitmapGlyphs()->get_font_entity("Device", false, false));
    // The key ignores case: "pixel" was a hit.
    EXPECT_EQ((std::vector<std::string>{"Pixel", "OtherB", "Device"}), m_host.fontRequestNames());
    EXPECT_TRUE(m_host.texts().empty());
}

TEST_F(BitmapFonts, AFontReadGlyphByGlyphGivesTheSameGlyphs) {
    // The second argument, false, selects reading glyph by glyph; the pixels expected are those of
    // the first test.
    m_host.setFont(writeFont("small.fnt", testsupport::fntBytes(smallFont())), false);
    start(0, 0, 64, 64);
    default_bitmap_font_entity* font = fontNamed("Pixel");
    ASSERT_NE(nullptr, font);
    EXPECT_EQ((std::vector<uint32_t>{kRed, kRed, kRed, kRed, kHalfBlue, kGreen}), decoded(font, 'A'));
    EXPECT_EQ(std::vector<uint32_t>(6, kGreen), decoded(font, 'C'));
    EXPECT_TRUE(decoded(font, 'B').empty());
}

TEST_F(BitmapFonts, WithoutAnAtlasEveryGlyphIsRefusedWithAMessage) {
    m_host.setFont(writeFont("small.fnt", testsupport::fntBytes(smallFont())));
    // An atlas of no size still lets the font load; only placing a glyph in it fails.
    start(0, 0, 0, 0);
    bitmap_font_entity* font = bitmapGlyphs()->get_font_entity("Pixel", false, false);
    ASSERT_NE(nullptr, font);
    Rect bounds;
    float advance = 0;
    EXPECT_EQ(nullptr, font->getCharImage('A', 16, &bounds, &advance));
    // The refusal is not remembered, so the same glyph logs its message again.
    EXPECT_EQ(nullptr, font->getCharImage('A', 16, &bounds, &advance));
    EXPECT_EQ(2, countLogged("bitmap texture cache not initialized\n"));
    // A slot without a glyph asks nothing of the atlas.
    EXPECT_EQ(nullptr, font->getCharImage('B', 16, &bounds, &advance));
    EXPECT_EQ(2, countLogged("bitmap texture cache not initialized\n"));
}

TEST_F(BitmapFonts, AFullAtlasIsFlushedAndResetForTheNextGlyph) {
    FntFont font;
    font.width = 15;
    font.height = 15;
    // Each run covers 128 of the cell's 225 pixels, and the colour differs by glyph.
    for (int i = 0; i < 5; ++i) font.glyphs.push_back(glyph(0, 14, testsupport::fntRun(128, kRed + uint32_t(i))));
    m_host.setFont(writeFont("cells.fnt", testsupport::fntBytes(font)));
    start(0, 0, 32, 32);
    bitmap_font_entity* entity = bitmapGlyphs()->get_font_entity("Cells", false, false);
    BitmapGlyphTextureCache* atlas = bitmapGlyphs()->getAtlas();
    Rect out;
    // Each 15 x 15 cell takes a 16 x 16 region, so four of them fill the 32 x 32 atlas.
    for (int code = 'A'; code < 'A' + 4; ++code) atlas->get_glyph_region(code, entity, 16, out);
    EXPECT_EQ(4, atlas->getUsedRegionCount());
    // Cleared so that the list holds only what the fifth glyph causes.
    handler()->calls.clear();
    atlas->get_glyph_region('E', entity, 16, out);
    EXPECT_EQ(std::vector<std::string>{"flush"}, handler()->calls);
    // The reset drops all four earlier regions, so 'E' stands alone in the corner; a region
    // fetched before it no longer counts as used.
    EXPECT_EQ(1, atlas->getUsedRegionCount());
    EXPECT_EQ(0, out.m_x_min);
    EXPECT_EQ(0, out.m_y_min);
}

TEST_F(BitmapFonts, FilesThatLieAboutTheirSizeHaveNoGlyphs) {
    // Overwrites one big-endian word in a copy, leaving the good file as it was for the next case.
    auto withWord = [](Bytes bytes, size_t offset, uint32_t value) {
        bytes[offset] = uint8_t(value >> 24);
        bytes[offset + 1] = uint8_t(value >> 16);
        bytes[offset + 2] = uint8_t(value >> 8);
        bytes[offset + 3] = uint8_t(value);
        return bytes;
    };
    // The words changed are the slot count at 12, the cell's width at 16 and height at 20, and the
    // offset table from 40 on. Three slots have four offsets, so the word at 52 is the last one.
    const Bytes good = testsupport::fntBytes(smallFont());
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"shorter than the header", Bytes(good.begin(), good.begin() + 39)},
        {"a table past the end", withWord(good, 12, 100000)},
        {"a negative slot count", withWord(good, 12, 0x80000000u)},
        {"the largest slot count", withWord(good, 12, 0x7fffffffu)},
        {"cells too wide", withWord(good, 16, 5000)},
        {"cells of negative height", withWord(good, 20, 0xffffffffu)},
        {"an offset into the header", withWord(good, 40, 12)},
        {"an offset past the end", withWord(good, 44 + 4 * 2, uint32_t(good.size() + 1))},
        {"decreasing offsets", withWord(good, 44, uint32_t(good.size() - 3))},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string name = "bad" + std::to_string(index++) + ".fnt";
        // The index has already moved on, so "bad0" is registered with false and "bad1" with true:
        // the cases alternate between the two ways of reading.
        m_host.setFont(name, writeFont(name, c.bytes), index % 2 == 0);
    }
    start(0, 0, 64, 64);
    index = 0;
    for (const Case& c : cases) {
        // Cleared for each file, so that the count of one message below is that file's own.
        m_host.clearLines();
        const std::string name = "bad" + std::to_string(index++) + ".fnt";
        auto* font = static_cast<default_bitmap_font_entity*>(bitmapGlyphs()->get_font_entity(name.c_str(), false, false));
        // A malformed file still yields an entity, one without glyphs; asking it for a glyph
        // afterwards adds no second message.
        ASSERT_NE(nullptr, font) << c.what;
        EXPECT_FALSE(font->hasGlyphs()) << c.what;
        EXPECT_FALSE(font->getCharImage(nullptr, 'A', 16, nullptr)) << c.what;
        EXPECT_EQ(1u, m_host.texts().size()) << c.what;
        EXPECT_EQ(1, countLogged("is malformed")) << c.what;
    }

    // A record that ends early keeps what was decoded (a run without its pixel adds
    // nothing); one without packets leaves the cell clear.
    FntFont cut = smallFont();
    // Two red pixels are decoded before the cut, and the other four of the cell stay 0.
    cut.glyphs[0].packets = concat({testsupport::fntRun(2, kRed), Bytes{0x03, 0xff}});
    // The slot is still filled, only its packets are gone, so 'C' decodes to six clear pixels
    // instead of being refused like the empty 'B'.
    cut.glyphs[2].packets.clear();
    Bytes bytes = testsupport::fntBytes(cut);
    m_host.setFont("Cut", writeFont("cut.fnt", bytes), true);
    m_host.clearLines();
    default_bitmap_font_entity* font = fontNamed("Cut");
    EXPECT_EQ((std::vector<uint32_t>{kRed, kRed, 0, 0, 0, 0}), decoded(font, 'A'));
    EXPECT_EQ(std::vector<uint32_t>(6, 0), decoded(font, 'C'));
    EXPECT_TRUE(m_host.texts().empty());
}
