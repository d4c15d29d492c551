// Fonts of a movie: DefineFont, DefineFont2 and DefineFont3 with their info and align-zone
// tags, records that end early or lie, and the glyph lookup through bitmap fonts, device
// fonts and the font's own code table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/MovieDefImpl.h"
#include "swf/core/Stream.h"
#include "swf/core/TagLoaderRegistry.h"
#include "swf/core/TagLoaders.h"
#include "swf/render/Font.h"
#include "swf/render/Glyph.h"
#include "swf/render/GlyphReader.h"
#include "swf/render/ShapeCharacterDef.h"
#include "tests/support/Files.h"
#include "tests/support/FntWriter.h"
#include "tests/support/SwfFontWriter.h"
#include "tests/support/SwfHostileWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/SwfBytes.h"
#include "tests/swf/core/CountingAllocator.h"
#include "tests/swf/render/FontFixture.h"

using namespace swf;
using namespace swftest;
using testsupport::Bytes;
using testsupport::FontRecord;
using testsupport::kTagDefineFont;
using testsupport::kTagDefineFontAlignZones;
using testsupport::kTagDefineFontInfo;

namespace {

// Builds font tags byte by byte, runs the player's loaders over them and asks the resulting Font
// for outlines, codes, advances, kerning and names. Each test goes through runLoader, which adds
// the font to a movie created on first use, and then fetches it by id. Info and align-zone tags
// change a font already in that movie, so they have to run after the tag that defines it. Tests
// that need host fonts stop the library, name the fonts and start it again.
const Bytes kBox = testsupport::glyphOutline({{0, 0}, {400, 0}, {400, -600}, {0, -600}});
// Three edges against the box's four, so an edge count is enough to tell which outline a glyph
// received.
const Bytes kBar = testsupport::glyphOutline({{0, 0}, {100, 0}, {100, -700}});

// The common record with every optional part: layout, advances and kerning. The second code is
// 0x4E2D when codes are wide, as it wouldn't fit one byte, and 'B' otherwise.
FontRecord twoGlyphs(bool wideCodes, bool wideOffsets) {
    FontRecord font;
    font.name = "Arial";
    font.bold = true;
    font.shiftJis = true;
    font.wideCodes = wideCodes;
    font.wideOffsets = wideOffsets;
    font.glyphs = {kBox, kBar};
    font.codes = {'A', uint16_t(wideCodes ? 0x4E2D : 'B')};
    font.hasLayout = true;
    font.ascent = 900;
    font.descent = 200;
    font.leading = -30;
    font.advances = {500, 640};
    // The same pair in both orders with different adjustments, so a lookup that ignores the order
    // of the two codes fails.
    font.kerning = {{'A', font.codes[1], -70}, {font.codes[1], 'A', 25}};
    return font;
}

// Starts the library for each test and holds the movie the loaders fill. Dropping m_movie makes
// the next use create an empty one, which lets a test reuse font id 1.
class Fonts : public FontFixture {
protected:
    void SetUp() override { start(); }

    // Created on demand, so m_createFontShapes can still be changed after SetUp; once the movie
    // exists, the setting no longer reaches it.
    MovieDefImpl* movie() {
        if (!m_movie) m_movie = new MovieDefImpl(m_player.get_ptr(), 0, m_createFontShapes, "fonts.swf");
        return m_movie.get_ptr();
    }
    // Runs a font tag's loader over the body; returns how many bytes of the tag it read.
    int runLoader(TagLoader loader, int tagType, const Bytes& body) {
        // The body is wrapped as a whole tag because the loaders rely on the stream knowing where
        // the tag ends.
        MemoryFile file(testsupport::SwfWriter::tagBytes(tagType, body));
        Stream in(file.get(), false);
        in.openTag();
        const int start = in.getPosition();
        loader(&in, tagType, movie());
        // Taken before closeTag, so it counts what the loader itself read and not any move to the
        // end of the tag.
        const int read = in.getPosition() - start;
        in.closeTag();
        return read;
    }
    Font* font(int id = 1) { return movie()->getFont(id); }
    // Packs a lookup into one string: glyph index, advance cut to a whole number, and "bitmap"
    // when an atlas supplied the glyph. "0 512" is the movie's first outline with an advance of
    // 512; "none" means the lookup failed.
    std::string glyphText(Font* f, int code, int size = 20) {
        Glyph glyph;
        if (!f->getGlyph(&glyph, code, size)) return "none";
        return std::to_string(glyph.m_glyphIndex) + " " + std::to_string(int(glyph.m_advance)) +
               (glyph.m_bitmap ? " bitmap" : "");
    }

    int m_createFontShapes = 0;
    smart_ptr<MovieDefImpl> m_movie;
};

}  // namespace

TEST_F(Fonts, DefineFont2ReadsItsGlyphsCodesLayoutAndKerning) {
    for (bool wideCodes : {false, true}) {
        for (bool wideOffsets : {false, true}) {
            SCOPED_TRACE(std::string(wideCodes ? "wide" : "narrow") + " codes, " + (wideOffsets ? "wide" : "narrow") +
                         " offsets");
            // Every combination defines font 1 again, so each starts from an empty movie.
            m_movie = nullptr;
            const FontRecord record = twoGlyphs(wideCodes, wideOffsets);
            const Bytes body = testsupport::defineFont2Body(record);
            // Having read exactly the whole body shows that each width of code and offset was
            // stepped over correctly.
            EXPECT_EQ(int(body.size()), runLoader(define_font_loader, testsupport::kTagDefineFont2, body));
            Font* f = font();
            ASSERT_NE(nullptr, f);
            EXPECT_STREQ("Arial", f->getName().c_str());
            EXPECT_TRUE(f->isBold());
            EXPECT_FALSE(f->isItalic());
            EXPECT_TRUE(f->isShiftJIS());
            EXPECT_FALSE(f->isANSI());
            EXPECT_FALSE(f->isGlyphUnitsInTwips());
            EXPECT_EQ(2, f->getGlyphCount());
            ASSERT_NE(nullptr, f->getGlyphByIndex(1));
            ASSERT_EQ(1, f->getGlyphByIndex(1)->getPaths().size());
            EXPECT_EQ(3, f->getGlyphByIndex(1)->getPaths()[0].m_edges.size());
            // One past the last glyph yields null rather than a neighbouring outline.
            EXPECT_EQ(nullptr, f->getGlyphByIndex(2));
            EXPECT_EQ(900, f->getAscent());
            EXPECT_EQ(200, f->getDescent());
            EXPECT_EQ(-30, f->getLeading());
            EXPECT_EQ(0, f->getGlyphIndex('A'));
            EXPECT_EQ(1, f->getGlyphIndex(record.codes[1]));
            EXPECT_EQ(-1, f->getGlyphIndex('C'));
            EXPECT_EQ(-70, f->getKerningAdjustment('A', record.codes[1]));
            EXPECT_EQ(25, f->getKerningAdjustment(record.codes[1], 'A'));
            // A pair missing from the table means no adjustment.
            EXPECT_EQ(0, f->getKerningAdjustment('A', 'A'));
        }
    }
}

TEST_F(Fonts, DefineFontReadsGlyphsAtTheirOffsetsAndEmptyOnesOutsideTheTag) {
    runLoader(define_font_loader, kTagDefineFont, testsupport::defineFontBody(1, {kBox, kBar}));
    Font* f = font();
    ASSERT_NE(nullptr, f);
    // DefineFont carries no name or flags, so these are the values a font has until an info tag
    // sets them.
    EXPECT_STREQ("Times New Roman", f->getName().c_str());
    EXPECT_TRUE(f->isANSI());
    ASSERT_EQ(2, f->getGlyphCount());
    EXPECT_EQ(4, f->getGlyphByIndex(0)->getPaths()[0].m_edges.size());
    EXPECT_EQ(3, f->getGlyphByIndex(1)->getPaths()[0].m_edges.size());
    // Without a code table no code has a glyph.
    EXPECT_EQ("none", glyphText(f, 'A'));

    // With 4000 given for an offset, the second glyph lies outside the tag: it is still present
    // but has no paths, and the first is unharmed.
    runLoader(define_font_loader, kTagDefineFont, testsupport::defineFontBody(2, {kBox, kBar}, 4000));
    ASSERT_EQ(2, font(2)->getGlyphCount());
    EXPECT_EQ(4, font(2)->getGlyphByIndex(0)->getPaths()[0].m_edges.size());
    EXPECT_EQ(0, font(2)->getGlyphByIndex(1)->getPaths().size());

    // A first offset that promises more offsets than the tag holds.
    runLoader(define_font_loader, kTagDefineFont, Bytes{3, 0, 0x40, 0});
    // The first offset also gives the glyph count, as the outlines begin right after the offset
    // table: 0x40 is 64 bytes, at two bytes each 32 glyphs. All 32 exist, though empty.
    ASSERT_EQ(32, font(3)->getGlyphCount());
    EXPECT_EQ(0, font(3)->getGlyphByIndex(31)->getPaths().size());
}

TEST_F(Fonts, DefineFont3AndAlignZonesHaveGlyphUnitsInTwips) {
    FontRecord record;
    record.name = "Zoned";
    record.glyphs = {kBox, kBar};
    record.codes = {'x', 'y'};
    runLoader(define_font_loader, testsupport::kTagDefineFont3, testsupport::defineFont2Body(record));
    Font* f = font();
    ASSERT_NE(nullptr, f);
    EXPECT_TRUE(f->isGlyphUnitsInTwips());
    EXPECT_FALSE(f->hasAlignZones());
    // No layout was written, so the default advance of 512 applies, times 20 for twips: 10240.
    EXPECT_EQ("0 10240", glyphText(f, 'x'));

    testsupport::AlignZone first;
    first.zones = {{0x3c00, 0x4000}, {0x0000, 0x3800}};
    // The first record clears only the X mask and the second only the Y mask, so swapped masks or
    // swapped records would be noticed.
    first.maskX = false;
    testsupport::AlignZone second;
    second.maskY = false;
    runLoader(define_font_alignzones, kTagDefineFontAlignZones,
              testsupport::defineFontAlignZonesBody(1, 2, {first, second}));
    EXPECT_TRUE(f->hasAlignZones());
    EXPECT_EQ(2, f->getCsmTableHint());
    ASSERT_EQ(2, f->getAlignZones().size());
    ASSERT_EQ(2, f->getAlignZones()[0].m_zones.size());
    EXPECT_FALSE(f->getAlignZones()[0].m_maskX);
    EXPECT_TRUE(f->getAlignZones()[0].m_maskY);
    EXPECT_TRUE(f->getAlignZones()[1].m_maskX);
    EXPECT_FALSE(f->getAlignZones()[1].m_maskY);
    EXPECT_EQ(0, f->getAlignZones()[1].m_zones.size());
    // Only the order is checked: in the first zone the range was written larger than the
    // coordinate, so exchanging the two fields fails.
    EXPECT_GT(f->getAlignZones()[0].m_zones[0].m_range, f->getAlignZones()[0].m_zones[0].m_coordinate);

    // A DefineFont2 font given align zones takes twips units too; its layout advances
    // stay as written.
    FontRecord plain = twoGlyphs(false, false);
    plain.id = 2;
    runLoader(define_font_loader, testsupport::kTagDefineFont2, testsupport::defineFont2Body(plain));
    EXPECT_FALSE(font(2)->isGlyphUnitsInTwips());
    // Even a tag without a single zone switches the font's units.
    runLoader(define_font_alignzones, kTagDefineFontAlignZones, testsupport::defineFontAlignZonesBody(2, 0, {}));
    EXPECT_TRUE(font(2)->isGlyphUnitsInTwips());
    // 500 is the advance from the layout; scaling it as the default is scaled would give 10000.
    EXPECT_EQ("0 500", glyphText(font(2), 'A'));
}

TEST_F(Fonts, DefineFontInfo2ReadsALanguageByteBeforeItsCodes) {
    // Two identical fonts, so the same info body can be read once with and once without a language
    // byte and the results compared.
    for (int id : {1, 2}) {
        FontRecord record;
        record.id = id;
        record.glyphs = {kBox, kBar};
        record.codes = {'A', 'B'};
        runLoader(define_font_loader, testsupport::kTagDefineFont2, testsupport::defineFont2Body(record));
    }
    testsupport::FontInfoRecord info;
    info.name = "Renamed";
    info.italic = true;
    info.ansi = true;
    // A letter that is no glyph's code, so it is clear whether the byte was taken as a language or
    // as a code.
    info.language = 'Q';
    info.codes = {'C', 'D'};
    info.fontId = 1;
    runLoader(define_font_info_loader, testsupport::kTagDefineFontInfo2, testsupport::defineFontInfoBody(info, true));
    info.fontId = 2;
    // The same body as a DefineFontInfo: its language byte is taken for the first code.
    runLoader(define_font_info_loader, kTagDefineFontInfo, testsupport::defineFontInfoBody(info, true));
    for (int id : {1, 2}) {
        EXPECT_STREQ("Renamed", font(id)->getName().c_str());
        EXPECT_TRUE(font(id)->isItalic());
        EXPECT_FALSE(font(id)->isBold());
        EXPECT_TRUE(font(id)->isANSI());
    }
    // The body holds Q, C, D. Read as DefineFontInfo2, Q is the language and C, D belong to glyphs
    // 0 and 1; read as DefineFontInfo, Q and C take those places.
    EXPECT_EQ(0, font(1)->getGlyphIndex('C'));
    EXPECT_EQ(1, font(1)->getGlyphIndex('D'));
    EXPECT_EQ(-1, font(1)->getGlyphIndex('Q'));
    EXPECT_EQ(0, font(2)->getGlyphIndex('Q'));
    EXPECT_EQ(1, font(2)->getGlyphIndex('C'));
    // The codes the font tag gave stay mapped.
    EXPECT_EQ(1, font(1)->getGlyphIndex('B'));

    // A third info tag for font 1, now with two-byte codes: the language is still a single byte,
    // and a wrong width there would misread both codes.
    info.wideCodes = true;
    info.codes = {0x4E2D, 0x6587};
    info.fontId = 1;
    runLoader(define_font_info_loader, testsupport::kTagDefineFontInfo2, testsupport::defineFontInfoBody(info, true));
    EXPECT_TRUE(font(1)->hasWideCodes());
    EXPECT_EQ(1, font(1)->getGlyphIndex(0x6587));
}

TEST_F(Fonts, GlyphsThatEndOffTheCodeTableLeaveTheRestUnread) {
    FontRecord record = twoGlyphs(false, false);
    // Moves the code table's stated offset one byte away from where the outlines end. The loader
    // then keeps the outlines but gives up on codes, advances, kerning and metrics, as it can't
    // tell where they begin.
    record.codeTableShift = 1;
    runLoader(define_font_loader, testsupport::kTagDefineFont2, testsupport::defineFont2Body(record));
    Font* f = font();
    ASSERT_EQ(2, f->getGlyphCount());
    EXPECT_EQ(4, f->getGlyphByIndex(0)->getPaths()[0].m_edges.size());
    EXPECT_EQ(0, f->getCodeTableSize());
    EXPECT_EQ(0, f->getAdvanceCount());
    EXPECT_EQ(0, f->getKerningCount());
    EXPECT_EQ(0, f->getAscent());

    // Without shapes the code table is found by its offset.
    m_movie = nullptr;
    // Set while there is no movie, since it is only handed over when the next one is created.
    m_createFontShapes = MovieDefImpl::DO_NOT_LOAD_FONT_SHAPES;
    record.codeTableShift = 0;
    runLoader(define_font_loader, testsupport::kTagDefineFont2, testsupport::defineFont2Body(record));
    ASSERT_EQ(2, font()->getGlyphCount());
    // The glyph count still comes from the record, so a font loaded without shapes has glyphs
    // whose outlines are null. Code that walks the glyphs has to expect that.
    EXPECT_EQ(nullptr, font()->getGlyphByIndex(0));
    EXPECT_EQ(1, font()->getGlyphIndex('B'));
    EXPECT_EQ(-70, font()->getKerningAdjustment('A', 'B'));
}

TEST_F(Fonts, AnOutlineNamedByManyOffsetsIsReadOnceAndEdgesAreBounded) {
    // 2,000 glyph offsets that all name one outline of 600 edges: one outline is read and
    // shared, in the bytes of one, and DefineFont2 still finds its code table after it.
    struct Case {
        const char* name;
        int tagType;
        Bytes body;
    };
    // Read once per offset, this outline would cost 2,000 * 600 = 1.2 million edges.
    const Bytes outline = testsupport::longGlyph(600);
    const Case cases[] = {
        {"DefineFont", kTagDefineFont, testsupport::oneShapeFontBody(1, 2000, outline)},
        {"DefineFont2", testsupport::kTagDefineFont2, testsupport::oneShapeFont2Body(1, 2000, outline)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_movie = nullptr;
        // Created after the old movie is dropped and before the loader runs, so the peak it
        // reports covers loading the font.
        CountingAllocator counting;
        runLoader(define_font_loader, c.tagType, c.body);
        Font* f = font();
        ASSERT_NE(nullptr, f);
        ASSERT_EQ(2000, f->getGlyphCount());
        ShapeCharacterDef* first = f->getGlyphByIndex(0);
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(600, first->getPaths()[0].m_edges.size());
        // Compares pointers, not contents: equal copies would look right but use the memory that
        // sharing saves.
        for (int i = 1; i < 2000; ++i) ASSERT_EQ(first, f->getGlyphByIndex(i)) << i;
        // One MiB leaves room for 2,000 table entries and a single outline, but not for an outline
        // per glyph.
        EXPECT_LT(counting.peakBytes(), 1 << 20);
        // DefineFont has no code table of its own, so only the other tag can be checked here.
        if (c.tagType == testsupport::kTagDefineFont2) EXPECT_EQ(255, f->getCodeTableSize());
    }

    // Offsets one byte apart in a run of 0xFF bytes, which reads as edges from every byte:
    // once the font's edges pass the limit the glyphs after are empty, logged once, and
    // the code table is read all the same.
    struct EdgeLimit {
        // The limit is static and outlives the test. The destructor restores it even when a failed
        // ASSERT returns early; otherwise later tests would run with 20,000.
        explicit EdgeLimit(int limit) : saved(GlyphReader::getEdgeLimit()) { GlyphReader::setEdgeLimit(limit); }
        ~EdgeLimit() { GlyphReader::setEdgeLimit(saved); }
        int saved;
    } limit(20000);
    m_movie = nullptr;
    // Clears earlier messages, so the count of one below belongs to this font alone.
    m_host.clearLines();
    runLoader(define_font_loader, testsupport::kTagDefineFont2, testsupport::overlappingGlyphsFont2Body(1, 300, 2048));
    Font* f = font();
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(300, f->getGlyphCount());
    long long edges = 0;
    for (int i = 0; i < 300; ++i)
        for (const Path& path : f->getGlyphByIndex(i)->getPaths()) edges += path.m_edges.size();
    // The limit may be crossed inside a glyph, so the total goes a little over 20,000 but by fewer
    // than 500 edges. Reading then stops for the glyphs after it.
    EXPECT_GT(edges, 20000);
    EXPECT_LT(edges, 20000 + 500);
    EXPECT_EQ(0, f->getGlyphByIndex(299)->getPaths().size());
    EXPECT_EQ(1, countLogged("a font's glyphs pass 20000 edges"));
    EXPECT_EQ(255, f->getCodeTableSize());
}

TEST_F(Fonts, RecordsThatPromiseMoreThanTheTagHoldsStopAtItsEnd) {
    FontRecord record = twoGlyphs(false, false);
    // Narrow codes fix the layout of the last bytes: a two-byte kerning count, then two pairs of
    // four bytes, one for each code and two for the adjustment. The cuts below count back from the
    // end on that basis.
    Bytes full = testsupport::defineFont2Body(record);
    struct Case {
        const char* what;
        // The number of bytes kept, not the number removed.
        size_t cut;
        int advances;
        int kerning;
    } cases[] = {
        {"the last kerning pair cut", full.size() - 1, 2, 1},
        {"no kerning count", full.size() - 2 - 4 * 2, 2, 0},
        {"one advance", full.size() - 2 - 4 * 2 - 2 - 3, 1, 0},
    };
    int id = 1;
    for (const Case& c : cases) {
        Bytes body(full.begin(), full.begin() + c.cut);
        // The id is the first field, so changing its low byte gives each damaged font its own
        // place in the same movie.
        body[0] = uint8_t(id);
        runLoader(define_font_loader, testsupport::kTagDefineFont2, body);
        Font* f = font(id++);
        ASSERT_NE(nullptr, f) << c.what;
        EXPECT_EQ(c.advances, f->getAdvanceCount()) << c.what;
        EXPECT_EQ(c.kerning, f->getKerningCount()) << c.what;
        // The code table comes before the layout, so no cut reaches it and both codes survive.
        EXPECT_EQ(2, f->getCodeTableSize()) << c.what;
    }

    // A kerning count of 65535 and a glyph count of 65535 in a few bytes.
    Bytes pairs = full;
    // The two bytes of the kerning count lie ten and nine bytes from the end. The count becomes
    // 65535, yet only the two pairs present are read.
    pairs[pairs.size() - 2 - 4 * 2] = 0xff;
    pairs[pairs.size() - 1 - 4 * 2] = 0xff;
    pairs[0] = uint8_t(id);
    runLoader(define_font_loader, testsupport::kTagDefineFont2, pairs);
    EXPECT_EQ(2, font(id++)->getKerningCount());
    Bytes glyphs = full;
    // Where the glyph count begins: two bytes of id, two for flags and language, one for the
    // name's length, then the name. For "Arial" that is 2 + 2 + 1 + 5 = 10.
    const size_t count = 2 + 2 + 1 + record.name.size();
    glyphs[count] = 0xff;
    glyphs[count + 1] = 0xff;
    glyphs[0] = uint8_t(id);
    runLoader(define_font_loader, testsupport::kTagDefineFont2, glyphs);
    // The offsets for 65535 glyphs can't fit in the tag, so no glyph is kept, while the name read
    // before the count stays.
    EXPECT_EQ(0, font(id)->getGlyphCount());
    EXPECT_STREQ("Arial", font(id)->getName().c_str());
}

TEST_F(Fonts, AGlyphComesFromABitmapFontThenTheDeviceFontThenTheCodeTable) {
    // SetUp has already started the library without a bitmap-glyph atlas. It is stopped so that
    // the fonts can be named to the host and a 64 by 64 atlas requested.
    stop();
    testsupport::FntFont fnt;
    fnt.glyphs.push_back({false, 0, 5, testsupport::fntRun(64, testsupport::fntPixel(1, 2, 3, 255))});
    testsupport::writeFile(pathOf("pixel.fnt"), testsupport::fntBytes(fnt));
    m_host.setFont("Pixel", pathOf("pixel.fnt"), true);
    m_host.setFont("Device", kDejaVuSans, true);
    start(1024, 1024, 64, 64);
    FontRecord record;
    record.glyphs = {kBox, kBar};
    record.codes = {'A', 0x4E2D};
    record.wideCodes = true;
    for (const char* name : {"Pixel", "Device", "Nothing"}) {
        record.name = name;
        runLoader(define_font_loader, testsupport::kTagDefineFont2, testsupport::defineFont2Body(record));
        // Gives Pixel id 1, Device id 2 and Nothing id 3; the DefineFont3 version of Device after
        // the loop is id 4.
        record.id++;
    }
    record.name = "Device";
    runLoader(define_font_loader, testsupport::kTagDefineFont3, testsupport::defineFont2Body(record));

    Glyph glyph;
    // The movie's font has an outline for 'A' too, so this shows that the bitmap font is asked
    // first.
    ASSERT_TRUE(font(1)->getGlyph(&glyph, 'A', 16));
    EXPECT_EQ(bitmapGlyphs()->getAtlas()->getBitmap(), glyph.m_bitmap.get_ptr());
    EXPECT_EQ(bitmapGlyphs()->get_font_entity("Pixel", false, false), glyph.m_fontEntity);
    // -1 says the glyph is not one of the movie's outlines and has to be drawn from m_bitmap.
    EXPECT_EQ(-1, glyph.m_glyphIndex);
    // Six pixels out of 16, in units of 1024 to the em: 384.
    EXPECT_EQ(6 * 1024 / 16, glyph.m_advance);

    ASSERT_TRUE(font(2)->getGlyph(&glyph, 'A', 16));
    EXPECT_EQ(glyphs()->getAtlas()->getBitmap(), glyph.m_bitmap.get_ptr());
    EXPECT_EQ(glyphs()->get_face_entity("Device", false, false), glyph.m_fontEntity);
    EXPECT_EQ(-1, glyph.m_glyphIndex);
    // Kept because glyph is filled again for font 4 and compared with this value.
    const float deviceAdvance = glyph.m_advance;
    EXPECT_GT(deviceAdvance, 512);
    // DejaVu has no U+4E2D: the movie's outline serves it, with the default advance.
    EXPECT_EQ("1 512", glyphText(font(2), 0x4E2D));
    // No host font goes by this name, so the outline is used; a code the movie doesn't map either
    // has no glyph at all.
    EXPECT_EQ("0 512", glyphText(font(3), 'A'));
    EXPECT_EQ("none", glyphText(font(3), 'B'));
    // Twips units scale device advances too.
    ASSERT_TRUE(font(4)->getGlyph(&glyph, 'A', 16));
    EXPECT_EQ(deviceAdvance * 20, glyph.m_advance);
    // The default advance is scaled in the same way: 512 * 20 = 10240.
    EXPECT_EQ("1 10240", glyphText(font(4), 0x4E2D));
}

TEST_F(Fonts, HeightAndUnitsPerEmComeFromTheFontFoundForTheName) {
    stop();
    testsupport::FntFont fnt;
    // A size other than 1024, to show that a bitmap font's height is given in em units and not in
    // its own pixels.
    fnt.sizeValue = 12;
    fnt.glyphs.push_back({false, 0, 5, testsupport::fntRun(64, 0)});
    testsupport::writeFile(pathOf("pixel.fnt"), testsupport::fntBytes(fnt));
    m_host.setFont("Pixel", pathOf("pixel.fnt"), true);
    m_host.setFont("Device", kDejaVuSans, true);
    start(1024, 1024, 64, 64);
    // Device expects ascent plus descent, 1901 + 483 = 2384, in a 2048-unit em. A name without any
    // font gives height 0 and 1 unit per em.
    struct Case {
        const char* name;
        float height;
        int unitsPerEm;
    } cases[] = {{"Pixel", 1024, 1024}, {"Device", 1901 + 483, 2048}, {"Nothing", 0, 1}};
    for (const Case& c : cases) {
        // Built without a movie or a tag: the name alone decides which font supplies the metrics.
        Font f(m_player.get_ptr());
        f.setName(c.name);
        EXPECT_EQ(c.height, f.getHeight()) << c.name;
        EXPECT_EQ(c.unitsPerEm, f.getUnitsPerEM()) << c.name;
    }
}

TEST_F(Fonts, CopyFromTakesTheNameFlagsAndMetricsButNoGlyphs) {
    // Wide codes, so the copied flag differs from that of a narrow font, and the kerning pair
    // asked for at the end is one the original has.
    runLoader(define_font_loader, testsupport::kTagDefineFont2, testsupport::defineFont2Body(twoGlyphs(true, false)));
    Font copy(m_player.get_ptr());
    copy.copyFrom(*font());
    EXPECT_STREQ("Arial", copy.getName().c_str());
    EXPECT_TRUE(copy.isBold());
    EXPECT_TRUE(copy.isShiftJIS());
    EXPECT_TRUE(copy.hasWideCodes());
    EXPECT_EQ(900, copy.getAscent());
    EXPECT_EQ(-30, copy.getLeading());
    EXPECT_EQ(0, copy.getGlyphCount());
    EXPECT_EQ(-1, copy.getGlyphIndex('A'));
    // The original answers -70 for this pair. The copy answers 0, as kerning stays behind along
    // with the glyphs and codes.
    EXPECT_EQ(0, copy.getKerningAdjustment('A', 0x4E2D));
}
