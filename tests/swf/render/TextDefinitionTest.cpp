// Reading the text tags: DefineEditText flag by flag and its optional fields, the markup
// that initial texts lose, DefineText and DefineText2 records with their style changes,
// and the CSMTextSettings record of both kinds of text.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "swf/core/MovieDefImpl.h"
#include "swf/core/TypeIds.h"
#include "swf/render/EditTextCharacterDef.h"
#include "swf/render/TextCharacterDef.h"
#include "tests/support/SwfTextWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/MovieFixture.h"

using namespace swf;
using namespace testsupport;

namespace {

// Each helper writes a small movie in memory, loads it and hands back the definition with id 1, so
// a test compares the record it wrote with the definition the loader built. The returned pointers
// are raw and m_movie keeps only the latest movie, so a test must finish with one definition
// before it asks for the next.
class TextDefinitions : public swftest::MovieFixture {
protected:
    // A movie of the tags; the definition of id 1.
    CharacterDef* definition(const std::vector<std::pair<int, Bytes>>& tags) {
        SwfWriter writer;
        for (const auto& tag : tags) writer.addTag(tag.first, tag.second);
        writer.addShowFrame();
        writer.addEnd();
        // Replacing m_movie drops the fixture's hold on the movie loaded before it.
        m_movie = load(writer.fws());
        // A failed load and an id that was not defined both come back as null, which the tests
        // catch with ASSERT_NE before they use the pointer.
        return m_movie ? m_movie->getCharacterDef(1) : nullptr;
    }
    EditTextCharacterDef* editText(const EditTextRecord& record,
                                   const std::vector<std::pair<int, Bytes>>& after = {}) {
        // The definition goes first and the extra tags follow it, so a tag that refers to the text
        // by its id comes after the text itself.
        std::vector<std::pair<int, Bytes>> tags = {{kTagDefineEditText, defineEditTextBody(record)}};
        tags.insert(tags.end(), after.begin(), after.end());
        CharacterDef* def = definition(tags);
        // The type is checked before the static_cast, so a definition of another kind gives null
        // instead of a wrongly typed pointer.
        return def && def->is(AS_EDIT_TEXT) ? static_cast<EditTextCharacterDef*>(def) : nullptr;
    }
    TextCharacterDef* staticText(const StaticTextRecord& record, bool version2,
                                 const std::vector<std::pair<int, Bytes>>& after = {}) {
        std::vector<std::pair<int, Bytes>> tags = {
            {version2 ? kTagDefineText2 : kTagDefineText, defineTextBody(record, version2)}};
        tags.insert(tags.end(), after.begin(), after.end());
        CharacterDef* def = definition(tags);
        // The cast gives null for any other kind of definition, so the caller needs only one null
        // check.
        return def ? dynamic_cast<TextCharacterDef*>(def) : nullptr;
    }

    // Holds the movie while a test reads the definition it got from it.
    smart_ptr<MovieDefImpl> m_movie;
};

// The nine flags of the definition, in the record's order.
std::string flagsOf(const EditTextCharacterDef& def) {
    // The order here must match the columns of the expected strings in
    // EditTextFlagsAreReadOneByOne; with only the password flag set the result is "001000000".
    const bool flags[] = {def.isWordWrap(), def.isMultiline(), def.isPassword(),   def.isReadOnly(), def.isAutoSize(),
                          def.isNoSelect(), def.hasBorder(),   def.isHtml(),       def.useOutlines()};
    std::string text;
    for (bool flag : flags) text += flag ? '1' : '0';
    return text;
}

}  // namespace

// Each row sets one flag in an otherwise default record, so a reader that mixes up two bits puts
// the '1' in the wrong column, and one that misjudges the length of what follows misses the
// variable name.
TEST_F(TextDefinitions, EditTextFlagsAreReadOneByOne) {
    struct Case {
        const char* name;
        std::function<void(EditTextRecord&)> set;
        const char* flags;  // word wrap, multiline, password, read only, auto size, no select, border, HTML, outlines
    };
    const Case cases[] = {
        {"none", [](EditTextRecord&) {}, "000000000"},
        {"word wrap", [](EditTextRecord& r) { r.wordWrap = true; }, "100000000"},
        {"multiline", [](EditTextRecord& r) { r.multiline = true; }, "010000000"},
        {"password", [](EditTextRecord& r) { r.password = true; }, "001000000"},
        {"read only", [](EditTextRecord& r) { r.readOnly = true; }, "000100000"},
        {"auto size", [](EditTextRecord& r) { r.autoSize = true; }, "000010000"},
        {"no select", [](EditTextRecord& r) { r.noSelect = true; }, "000001000"},
        {"border", [](EditTextRecord& r) { r.border = true; }, "000000100"},
        {"html", [](EditTextRecord& r) { r.html = true; }, "000000010"},
        {"use outlines", [](EditTextRecord& r) { r.useOutlines = true; }, "000000001"},
        // Flags that are read past: they change none of the kept ones.
        {"was static", [](EditTextRecord& r) { r.wasStatic = true; }, "000000000"},
        {"font class", [](EditTextRecord& r) { r.hasFontClass = true; }, "000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditTextRecord record;
        record.variableName = "v";
        c.set(record);
        EditTextCharacterDef* def = editText(record);
        ASSERT_NE(nullptr, def);
        // flagsOf returns a std::string, so EXPECT_EQ compares the characters; the name below is a
        // plain C string on both sides and needs EXPECT_STREQ.
        EXPECT_EQ(c.flags, flagsOf(*def));
        // The variable name after the flags is found where it should be.
        EXPECT_STREQ("v", def->getVariableName().c_str());
        // Without the optional blocks the defaults stay.
        EXPECT_EQ(-1, def->getFontId());
        EXPECT_FLOAT_EQ(12, def->getFontHeight());
        // Together with the red of 0 this tells the default colour from an unset, transparent one.
        EXPECT_EQ(255, def->getTextColor().m_a);
        EXPECT_EQ(0, def->getTextColor().m_r);
        EXPECT_EQ(0, def->getMaxLength());
        EXPECT_EQ(0, def->getAlignment());
    }
}

// The record holds lengths in twips, 20 to a pixel, and the definition gives pixels. Several
// values are no multiples of 20, so a division in whole numbers would show: 410 becomes 20.5 and
// -45 becomes -2.25. Every optional block is present at once, so a block read with the wrong size
// would shift the ones after it.
TEST_F(TextDefinitions, EditTextOptionalBlocksAreReadInPixels) {
    EditTextRecord record;
    record.xMin = -40;
    record.xMax = 2000;
    record.yMin = 20;
    record.yMax = 500;
    record.hasFont = true;
    record.fontId = 7;
    record.fontHeight = 410;
    record.hasTextColor = true;
    // Four different bytes, so that swapped channels can't go unnoticed.
    record.color[0] = 0x12;
    record.color[1] = 0x34;
    record.color[2] = 0x56;
    record.color[3] = 0x78;
    record.hasMaxLength = true;
    record.maxLength = 33;
    record.hasLayout = true;
    record.align = 2;
    record.leftMargin = 60;
    record.rightMargin = 30;
    // The indent and the leading are negative to show that they are read as signed numbers.
    record.indent = -50;
    record.leading = -45;
    record.variableName = "_root.score";
    record.hasText = true;
    record.initialText = "plain";
    EditTextCharacterDef* def = editText(record);
    ASSERT_NE(nullptr, def);
    EXPECT_FLOAT_EQ(-2, def->getBounds().m_x_min);
    EXPECT_FLOAT_EQ(100, def->getBounds().m_x_max);
    EXPECT_FLOAT_EQ(1, def->getBounds().m_y_min);
    EXPECT_FLOAT_EQ(25, def->getBounds().m_y_max);
    EXPECT_EQ(7, def->getFontId());
    EXPECT_FLOAT_EQ(20.5f, def->getFontHeight());
    const Color& c = def->getTextColor();
    // Packs the channels as red, green, blue, alpha to compare them at once. The casts come before
    // the shifts because a byte would otherwise be promoted to a signed int.
    EXPECT_EQ(0x12345678u, uint32_t(c.m_r) << 24 | uint32_t(c.m_g) << 16 | uint32_t(c.m_b) << 8 | c.m_a);
    // The maximum length and the alignment are not lengths in twips and come through unscaled.
    EXPECT_EQ(33, def->getMaxLength());
    EXPECT_EQ(2, def->getAlignment());
    EXPECT_FLOAT_EQ(3, def->getLeftMargin());
    EXPECT_FLOAT_EQ(1.5f, def->getRightMargin());
    EXPECT_FLOAT_EQ(-2.5f, def->getIndent());
    EXPECT_FLOAT_EQ(-2.25f, def->getLeading());
    EXPECT_STREQ("_root.score", def->getVariableName().c_str());
    EXPECT_STREQ("plain", def->getInitialText().c_str());
    Rect bound;
    // getBound fills the caller's rectangle and has to agree with getBounds on the right edge,
    // 2000 / 20 = 100.
    def->getBound(&bound);
    EXPECT_FLOAT_EQ(100, bound.m_x_max);
}

// The stripping is a plain search and no parser: in "<b>one</b><i>two</i>" the first "</" follows
// "one" and the last '>' before it closes "<b>", so "one" is kept and everything after it, "two"
// included, is lost.
TEST_F(TextDefinitions, InitialTextsLoseTheirMarkup) {
    struct Case {
        std::string text;
        std::string kept;
    };
    const std::string longWord(5000, 'x');
    const Case cases[] = {
        // Between the last '>' before the first "</" and that "</".
        {"<p><font face=\"Arial\">Hello</font></p>", "Hello"},
        {"<b>one</b><i>two</i>", "one"},
        {"<p></p>", ""},
        // Without "</", or without a '>' before it, the text stays.
        {"a < b > c", "a < b > c"},
        {"Hello</p>", "Hello</p>"},
        {"", ""},
        // No buffer limits the kept text.
        {"<p>" + longWord + "</p>", longWord},
    };
    for (const Case& c : cases) {
        // Cuts the trace to 40 characters so that a failure in the long case doesn't print
        // thousands of them.
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(c.kept, EditTextCharacterDef::removeHTML(String(c.text.c_str())).c_str());
    }
    // The reader applies it to every initial text, HTML flag or not.
    for (bool html : {false, true}) {
        // Runs the first case through a whole movie, once with the HTML flag and once without,
        // while the loop above calls removeHTML directly.
        EditTextRecord record;
        record.html = html;
        record.hasText = true;
        record.initialText = cases[0].text;
        EditTextCharacterDef* def = editText(record);
        ASSERT_NE(nullptr, def);
        EXPECT_STREQ("Hello", def->getInitialText().c_str()) << html;
    }
}

// The two records differ in which style fields they set, which separates what carries over from
// what starts afresh. The same records go through both tag versions, whose results differ only in
// the alpha of the colours.
TEST_F(TextDefinitions, StaticTextRecordsCarryTheirStyleChangesInPixels) {
    StaticTextRecord text;
    text.xMin = -20;
    text.xMax = 1000;
    text.translateX = 200;
    text.translateY = -60;
    // The bit widths hold for the glyphs of all records. Five bits reach up to index 31, which the
    // first record uses, and nine signed bits cover -256 to 255, enough for the advances 240 and
    // -20; a larger value needs a wider field.
    text.glyphBits = 5;
    text.advanceBits = 9;
    TextRecordEntry first;
    first.style.hasFont = true;
    first.style.fontId = 3;
    first.style.height = 300;
    first.style.hasColor = true;
    first.style.color[0] = 255;
    first.style.color[3] = 128;
    first.style.hasX = true;
    first.style.x = 100;
    first.style.hasY = true;
    first.style.y = 400;
    first.glyphs = {{2, 200}, {31, -20}};
    // Only the colour and y change: the font and height carry over, x is not set.
    TextRecordEntry second;
    second.style.hasColor = true;
    second.style.color[1] = 255;
    second.style.color[3] = 64;
    second.style.hasY = true;
    second.style.y = 800;
    second.glyphs = {{1, 240}};

    for (bool version2 : {false, true}) {
        SCOPED_TRACE(version2 ? "DefineText2" : "DefineText");
        text.records = {first, second};
        TextCharacterDef* def = staticText(text, version2);
        ASSERT_NE(nullptr, def);
        EXPECT_FLOAT_EQ(-1, def->getBounds().m_x_min);
        EXPECT_FLOAT_EQ(50, def->getBounds().m_x_max);
        // m02 and m12 are the translation of the matrix, scaled like the bounds: 200 becomes 10
        // and -60 becomes -3.
        EXPECT_FLOAT_EQ(10, def->getTextMatrix().m02);
        EXPECT_FLOAT_EQ(-3, def->getTextMatrix().m12);
        const array<TextGlyphRecord>& records = def->getRecords();
        ASSERT_EQ(2, records.size());

        const TextStyle& a = records[0].m_style;
        // The glyph index and the font id stay as written, while the height, offsets and advances
        // are divided by 20: 300 gives 15 and an advance of -20 gives -1.
        EXPECT_EQ(3, a.m_fontId);
        EXPECT_FLOAT_EQ(15, a.m_textHeight);
        EXPECT_TRUE(a.m_hasXOffset);
        EXPECT_FLOAT_EQ(5, a.m_xOffset);
        EXPECT_TRUE(a.m_hasYOffset);
        EXPECT_FLOAT_EQ(20, a.m_yOffset);
        EXPECT_EQ(255, a.m_color.m_r);
        // DefineText colours are RGB: opaque.
        EXPECT_EQ(version2 ? 128 : 255, a.m_color.m_a);
        EXPECT_TRUE(a.m_fontLookup);
        EXPECT_FALSE(a.m_underline);
        ASSERT_EQ(2, records[0].m_glyphs.size());
        EXPECT_EQ(2, records[0].m_glyphs[0].m_glyphIndex);
        EXPECT_FLOAT_EQ(10, records[0].m_glyphs[0].m_advance);
        EXPECT_EQ(31, records[0].m_glyphs[1].m_glyphIndex);
        EXPECT_FLOAT_EQ(-1, records[0].m_glyphs[1].m_advance);

        const TextStyle& b = records[1].m_style;
        EXPECT_EQ(3, b.m_fontId);
        EXPECT_FLOAT_EQ(15, b.m_textHeight);
        // Offsets don't carry over as the font does: the first record's x of 5 is gone, the flag
        // is false and the value is back at 0.
        EXPECT_FALSE(b.m_hasXOffset);
        EXPECT_FLOAT_EQ(0, b.m_xOffset);
        EXPECT_FLOAT_EQ(40, b.m_yOffset);
        // A new colour replaces the old one whole, so the red of 255 from the first record does
        // not remain.
        EXPECT_EQ(0, b.m_color.m_r);
        EXPECT_EQ(255, b.m_color.m_g);
        EXPECT_EQ(version2 ? 64 : 255, b.m_color.m_a);
        ASSERT_EQ(1, records[1].m_glyphs.size());
        EXPECT_FLOAT_EQ(12, records[1].m_glyphs[0].m_advance);
    }

    // A record of no glyphs ends the text.
    TextRecordEntry empty;
    // The record still carries a style change, so it is the missing glyphs and not an empty style
    // that end the list. The record after it is not kept, which leaves one.
    empty.style.hasX = true;
    text.records = {first, empty, second};
    TextCharacterDef* def = staticText(text, true);
    ASSERT_NE(nullptr, def);
    EXPECT_EQ(1, def->getRecords().size());
}

// The settings come in a tag of their own that names the text by id, here 1 for both kinds.
// Thickness and sharpness are written as fixed-point numbers with 0x10000 for 1, so 0x18000 reads
// as 1.5 and -0x8000 as -0.5.
TEST_F(TextDefinitions, TextSettingsReachBothKindsOfText) {
    const Bytes settings = csmTextSettingsBody(1, 1, 2, 0x18000, -0x8000);
    EditTextRecord edit;
    EditTextCharacterDef* field = editText(edit, {{kTagCsmTextSettings, settings}});
    ASSERT_NE(nullptr, field);
    // This reference points into the definition, so it is used up before staticText loads the next
    // movie.
    const CsmTextSettings& a = field->getCsmTextSettings();
    EXPECT_TRUE(a.m_useFlashType);
    EXPECT_EQ(2, a.m_gridFit);
    EXPECT_FLOAT_EQ(1.5f, a.m_thickness);
    EXPECT_FLOAT_EQ(-0.5f, a.m_sharpness);

    StaticTextRecord text;
    // One record with a glyph and a default style is enough, as only the settings are examined
    // here.
    text.records = {TextRecordEntry{TextRecordStyle(), {{1, 20}}}};
    TextCharacterDef* label = staticText(text, false, {{kTagCsmTextSettings, csmTextSettingsBody(1, 0, 7, 0, 0)}});
    ASSERT_NE(nullptr, label);
    EXPECT_FALSE(label->getCsmTextSettings().m_useFlashType);
    EXPECT_EQ(7, label->getCsmTextSettings().m_gridFit);

    // These checks have to come before the movie with the unknown id, which logs the very message
    // that must be absent here.
    EXPECT_FALSE(logged("can't find text"));
    EXPECT_FALSE(logged("definitions are not read"));
    // A record for an id that the movie does not define is reported.
    editText(edit, {{kTagCsmTextSettings, csmTextSettingsBody(9, 1, 1, 0, 0)}});
    // The movie defines only id 1, so the settings for id 9 find no text; the returned definition
    // is ignored because the log line is what counts.
    EXPECT_TRUE(logged("define_csm_textsetting_loader: can't find text w/ id 9"));
}
