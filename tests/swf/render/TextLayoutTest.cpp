// Laying edit text out: wrapping at the field's width (at the last break or glyph by
// glyph), line breaks, backspace, alignment, password text, kerning and letter spacing,
// the caret and the text bounds, single-line centring, a format's font change on one of
// two fields of one font; and the HTML subset's runs (font sizes, colours, b, i, u, br, p,
// images). The fixed font makes every glyph 10 pixels
// wide at 20 pixels.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/ASObject.h"
#include "swf/lib/ASStyleSheet.h"
#include "swf/lib/CSSReader.h"
#include "swf/render/Font.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/swf/TextFieldFixture.h"

using namespace swf;
using namespace swftest;
using namespace testsupport;

namespace {

class TextLayout : public TextFieldFixture {
protected:
    // A field of the record's width in pixels, laid out with the text.
    EditTextCharacter* layOut(const std::string& text, float width, EditTextRecord record = fieldRecord(),
                              const FixedFont& font = FixedFont()) {
        record.xMax = static_cast<int32_t>(width * 20);
        EditTextCharacter* field = loadField(record, font);
        if (field) field->setTextValue(String(text.c_str()), false);
        return field;
    }
    EditTextCharacter* layOutHtml(const std::string& html) {
        EditTextCharacter* field = loadField();
        if (field) field->setTextValue(String(html.c_str()), true);
        return field;
    }

    static std::vector<float> baselines(const EditTextCharacter* field) {
        std::vector<float> ys;
        for (const TextGlyphRecord& record : field->getRecords()) ys.push_back(record.m_style.m_yOffset);
        return ys;
    }
    static std::vector<float> starts(const EditTextCharacter* field) {
        std::vector<float> xs;
        for (const TextGlyphRecord& record : field->getRecords()) xs.push_back(record.m_style.m_xOffset);
        return xs;
    }
    static std::vector<float> advances(const TextGlyphRecord& record) {
        std::vector<float> list;
        for (const Glyph& glyph : record.m_glyphs) list.push_back(glyph.m_advance);
        return list;
    }
};

typedef std::vector<std::string> Runs;
typedef std::vector<float> Floats;

}  // namespace

TEST_F(TextLayout, LinesWrapAtTheFieldWidthAndBreak) {
    struct Case {
        const char* name;
        std::string text;
        float width;  // the limit is 4 pixels less
        Runs runs;
        Floats baselines;
    };
    const Case cases[] = {
        // No break on the line: each glyph that reaches the limit starts the next line.
        {"long word", "abcdefg", 34, {"ab", "cd", "ef", "g"}, {20, 40, 60, 80}},
        // One glyph too narrow for both words: the second starts the next line and the
        // space is dropped.
        {"two words", "abc def", 69, {"abc", "def"}, {20, 40}},
        {"fits", "abc def", 200, {"abc def"}, {20}},
        // CR LF and a lone CR are one break each; LF too.
        {"line ends", "ab\r\ncd\ref\ngh", 200, {"ab", "cd", "ef", "gh"}, {20, 40, 60, 80}},
        // The break is the last one before the limit.
        {"last break", "a bc de", 59, {"a bc", "de"}, {20, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditTextCharacter* field = layOut(c.text, c.width);
        ASSERT_NE(nullptr, field);
        EXPECT_EQ(c.runs, runs(field));
        EXPECT_EQ(c.baselines, baselines(field));
        for (float x : starts(field)) EXPECT_FLOAT_EQ(0, x);
    }

    // A field wraps at its width whatever its word-wrap and multiline flags say.
    EditTextRecord single = fieldRecord();
    single.multiline = false;
    single.wordWrap = false;
    EditTextCharacter* field = layOut("abcdefg", 34, single);
    ASSERT_NE(nullptr, field);
    EXPECT_EQ((Runs{"ab", "cd", "ef", "g"}), runs(field));
}

TEST_F(TextLayout, BackspacePasswordKerningAndLetterSpacing) {
    // A backspace takes the advance of the glyph before it: the next one overlaps it.
    EditTextCharacter* field = layOut("ab\bc", 200);
    ASSERT_NE(nullptr, field);
    ASSERT_EQ(1, field->getRecords().size());
    EXPECT_EQ((Floats{10, 0, 10}), advances(field->getRecords()[0]));

    // Every character of a password is a '*' and spaces do not break.
    EditTextRecord secret = fieldRecord();
    secret.password = true;
    field = layOut("a b c", 34, secret);
    ASSERT_NE(nullptr, field);
    EXPECT_EQ((Runs{"**", "**", "*"}), runs(field));

    // A kerning pair moves the second glyph by its adjustment (in glyph units).
    FixedFont kerned;
    kerned.kerning = {KerningPair{'a', 'b', -256}};
    field = layOut("abc", 200, fieldRecord(), kerned);
    ASSERT_NE(nullptr, field);
    EXPECT_FLOAT_EQ(25, field->getTextBounds().m_x_max);

    // Letter spacing joins each advance in glyph units, before the size scales it.
    field = layOut("abc", 200);
    ASSERT_NE(nullptr, field);
    ASObject* format = new ASObject(player());
    const ASValue hold(format);
    format->setMember(StringI("letterSpacing"), ASValue(512.0));
    field->resetFormat(format);
    EXPECT_EQ((Floats{20, 20, 20}), advances(field->getRecords()[0]));
}

TEST_F(TextLayout, AFontChangeOnOneFieldLeavesTheOthersOfTheSameFont) {
    // The font exported as "Fixed"; a second field "other" of it at depth 2.
    EditTextRecord second = fieldRecord();
    second.id = 3;
    EditTextCharacter* field =
        loadField(fieldRecord(), FixedFont(), {},
                  {{kTagExportAssets, exportBody({{1, "Fixed"}})},
                   {kTagDefineEditText, defineEditTextBody(second)},
                   {kTagPlaceObject2, placeNamedBody(2, 3, "other")}});
    EditTextCharacter* other = fieldNamed("other");
    ASSERT_NE(nullptr, field);
    ASSERT_NE(nullptr, other);
    Font* shared = other->getFont();
    ASSERT_EQ(shared, field->getFont());
    const auto glyphIndices = [](const EditTextCharacter* text) {
        std::vector<int> indices;
        for (const TextGlyphRecord& record : text->getRecords())
            for (const Glyph& glyph : record.m_glyphs) indices.push_back(glyph.m_glyphIndex);
        return indices;
    };
    other->setTextValue(String("abc"), false);
    const std::vector<int> before = glyphIndices(other);
    ASSERT_EQ((std::vector<int>{65, 66, 67}), before);

    ASObject* format = new ASObject(player());
    const ASValue hold(format);
    format->setMember(StringI("bold"), ASValue(true));
    field->setTextValue(String("abc"), false);
    field->resetFormat(format);
    ASSERT_NE(nullptr, field->getFont());
    EXPECT_TRUE(field->getFont()->isBold());
    EXPECT_EQ("Fixed", std::string(field->getFont()->getName().c_str()));
    // The bold field still draws the font's outlines.
    EXPECT_EQ(before, glyphIndices(field));

    EXPECT_EQ(shared, other->getFont());
    EXPECT_FALSE(shared->isBold());
    other->setTextValue(String("abc"), false);
    EXPECT_EQ(before, glyphIndices(other));

    // Back to plain: the field shares the movie's font again.
    format->setMember(StringI("bold"), ASValue(false));
    field->resetFormat(format);
    EXPECT_EQ(shared, field->getFont());
}

TEST_F(TextLayout, AlignmentMovesEachLineWhenItEnds) {
    struct Case {
        int align;
        int rightMargin;  // twips
        float x;
    };
    // A line of 20 pixels in a field of 100: moved by 100 - margin - 20 - 4, halved for
    // centre; justify moves nothing.
    const Case cases[] = {{0, 0, 0}, {1, 0, 76}, {2, 0, 38}, {3, 0, 0}, {1, 100, 71}, {2, 100, 35.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "align " << c.align << " margin " << c.rightMargin);
        EditTextRecord record = fieldRecord();
        record.hasLayout = true;
        record.align = c.align;
        record.rightMargin = c.rightMargin;
        EditTextCharacter* field = layOut("ab\ncd", 100, record);
        ASSERT_NE(nullptr, field);
        EXPECT_EQ((Floats{c.x, c.x}), starts(field));
    }
    // Margins and indent start the first line; a wrapped line starts at the left margin.
    EditTextRecord indented = fieldRecord();
    indented.hasLayout = true;
    indented.leftMargin = 100;
    indented.indent = 60;
    EditTextCharacter* field = layOut("abcdefg", 50, indented);
    ASSERT_NE(nullptr, field);
    EXPECT_EQ((Runs{"abc", "defg"}), runs(field));
    EXPECT_EQ((Floats{8, 5}), starts(field));
}

TEST_F(TextLayout, CaretBoundsAndSingleLineCentring) {
    // A font with leading 10 and descent 5 pixels at 20: baseline 25, lines 30 apart.
    FixedFont font;
    font.leading = 512;
    font.descent = 256;
    EditTextRecord input = fieldRecord();
    EditTextCharacter* field = layOut("ab\ncd", 200, input, font);
    ASSERT_NE(nullptr, field);
    EXPECT_EQ((Floats{25, 55}), baselines(field));
    EXPECT_FLOAT_EQ(0, field->getTextBounds().m_x_min);
    EXPECT_FLOAT_EQ(20, field->getTextBounds().m_x_max);
    EXPECT_FLOAT_EQ(60, field->getTextBounds().m_y_max);

    // Focus puts the caret after the last character: past its advance by the leading,
    // at the top of its line.
    EXPECT_FALSE(field->isFocused());
    field->onGotFocus();
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(5, field->getCaretIndex());
    EXPECT_FLOAT_EQ(30, field->getCaretX());
    EXPECT_FLOAT_EQ(30, field->getCaretY());
    field->onLostFocus();
    EXPECT_FALSE(field->isFocused());
    // A read-only field takes no focus.
    EditTextRecord fixed = fieldRecord();
    fixed.readOnly = true;
    field = layOut("ab", 200, fixed);
    ASSERT_NE(nullptr, field);
    field->onGotFocus();
    EXPECT_FALSE(field->isFocused());

    // A field that is not multiline is centred on its first line: every baseline moves by
    // the first one less half its height and half the lowest.
    EditTextRecord single = fieldRecord();
    single.multiline = false;
    field = layOut("ab\ncd", 200, single);
    ASSERT_NE(nullptr, field);
    EXPECT_EQ((Floats{10, 30}), baselines(field));
}

TEST_F(TextLayout, HtmlRunsTakeTheirTagsAttributes) {
    // Sizes: a percentage of the parent, relative, absolute; 0 keeps the parent's.
    EditTextCharacter* field = layOutHtml(
        "<font size=\"150%\">a</font><font size=\"+4\">b</font><font size='-5'>c</font><font size=\"0\">d</font>"
        "<font size=\"9\">e</font>");
    ASSERT_NE(nullptr, field);
    ASSERT_EQ((Runs{"a", "b", "c", "d", "e"}), runs(field));
    const float sizes[] = {30, 24, 15, 20, 9};
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(sizes[i], field->getRecords()[i].m_style.m_textHeight) << i;
    // The larger run lowered the line's baseline for every run on it.
    for (float y : baselines(field)) EXPECT_FLOAT_EQ(30, y);

    // Colours with '#' are hex read from the right, without it decimal; one digit is black.
    field = layOutHtml("<font color=\"#FF8000\">a</font><font color=\"255\">b</font><font color=\"#F\">c</font>"
                       "<font color=\"#00ff7f\">d</font>");
    ASSERT_NE(nullptr, field);
    ASSERT_EQ(4, field->getRecords().size());
    struct Rgb {
        int r, g, b;
    };
    const Rgb colours[] = {{255, 128, 0}, {0, 0, 255}, {0, 0, 0}, {0, 255, 127}};
    for (int i = 0; i < 4; ++i) {
        const Color& c = field->getRecords()[i].m_style.m_color;
        EXPECT_EQ(colours[i].r, c.m_r) << i;
        EXPECT_EQ(colours[i].g, c.m_g) << i;
        EXPECT_EQ(colours[i].b, c.m_b) << i;
        EXPECT_EQ(255, c.m_a) << i;
    }

    // b, i and u stack; a closing tag pops one entry; the face copies the font.
    field = layOutHtml("<b>a<i>b<u>c</u></i></b><font face=\"Other\">d</font>e");
    ASSERT_NE(nullptr, field);
    ASSERT_EQ((Runs{"a", "b", "c", "d", "e"}), runs(field));
    const auto style = [field](int i) -> const TextStyle& { return field->getRecords()[i].m_style; };
    EXPECT_TRUE(style(0).m_font->isBold());
    EXPECT_FALSE(style(0).m_font->isItalic());
    EXPECT_TRUE(style(1).m_font->isBold());
    EXPECT_TRUE(style(1).m_font->isItalic());
    EXPECT_FALSE(style(1).m_underline);
    EXPECT_TRUE(style(2).m_underline);
    EXPECT_STREQ("Other", style(3).m_font->getName().c_str());
    EXPECT_FALSE(style(3).m_font->isBold());
    EXPECT_EQ(field->getFont(), style(4).m_font.get_ptr());
    EXPECT_STREQ("Fixed", style(0).m_font->getName().c_str());
}

TEST_F(TextLayout, HtmlBreaksParagraphsAndImages) {
    struct Case {
        const char* html;
        std::string lastRun;
        float lastBaseline;
    };
    const Case cases[] = {
        {"a<br>b", "b", 40},
        // With a trailing slash too.
        {"a<br/>b", "b", 40},
        {"a<br />b", "b", 40},
        // Each p after the first starts a line.
        {"<p>a</p><p>b</p>", "b", 40},
        {"<p>a</p>b", "b", 20},
        // Unknown tags and tags past 511 characters are passed over.
        {"a<blink>b</blink>", "b", 20},
        // Entities.
        {"a&lt;&amp;&gt;&nbsp;&bogus;", "a<&> &bogus;", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        EditTextCharacter* field = layOutHtml(c.html);
        ASSERT_NE(nullptr, field);
        const Runs all = runs(field);
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(c.lastRun, all.back());
        EXPECT_FLOAT_EQ(c.lastBaseline, baselines(field).back());
    }

    // A closing br pops the font that made the first run red.
    EditTextCharacter* field = layOutHtml("<font color=\"#FF0000\">a</br>b</font>");
    ASSERT_NE(nullptr, field);
    ASSERT_EQ((Runs{"a", "b"}), runs(field));
    EXPECT_EQ(255, field->getRecords()[0].m_style.m_color.m_r);
    EXPECT_EQ(0, field->getRecords()[1].m_style.m_color.m_r);

    // A long tag is skipped like an unknown one; a '<' without '>' ends the text.
    field = layOutHtml("a<font color=\"#FF0000\" " + std::string(600, ' ') + ">b<c");
    ASSERT_NE(nullptr, field);
    ASSERT_EQ((Runs{"a", "b"}), runs(field));
    EXPECT_EQ(0, field->getRecords()[1].m_style.m_color.m_r);

    // An image of the host: one glyph of its width, its record lowered to its height,
    // white and without a font; the text after it follows it.
    m_host.addTexture("pic.ppm", 8, 4);
    field = layOutHtml("a<img src=\"pic.ppm\" width=\"30\" height=\"36\">b<img src=\"missing.ppm\">");
    ASSERT_NE(nullptr, field);
    ASSERT_EQ(3, field->getRecords().size());
    const TextGlyphRecord& image = field->getRecords()[1];
    ASSERT_EQ(1, image.m_glyphs.size());
    EXPECT_EQ(Glyph::KIND_IMAGE, image.m_glyphs[0].m_kind);
    EXPECT_TRUE(image.m_glyphs[0].m_bitmap);
    EXPECT_FLOAT_EQ(30, image.m_glyphs[0].m_advance);
    EXPECT_FLOAT_EQ(36, image.m_glyphs[0].m_box.m_y_max);
    EXPECT_FALSE(image.m_style.m_font);
    EXPECT_FALSE(image.m_style.m_fontLookup);
    EXPECT_EQ(255, image.m_style.m_color.m_g);
    EXPECT_FLOAT_EQ(10, image.m_style.m_xOffset);
    EXPECT_EQ((Floats{36, 36, 36}), baselines(field));
    EXPECT_FLOAT_EQ(40, field->getRecords()[2].m_style.m_xOffset);
    // Without a size the image takes the bitmap's.
    field = layOutHtml("<img src=\"pic.ppm\">");
    ASSERT_NE(nullptr, field);
    ASSERT_EQ(1, field->getRecords().size());
    EXPECT_FLOAT_EQ(8, field->getRecords()[0].m_glyphs[0].m_advance);
}

TEST_F(TextLayout, StyleSheetClassesStyleSpansAndParagraphs) {
    EditTextCharacter* field = loadField();
    ASSERT_NE(nullptr, field);
    ASStyleSheet* sheet = new ASStyleSheet(player());
    swftest::set(field, "styleSheet", ASValue(sheet));
    CSSReader::parse(*sheet, ".warn { color: #FF0000; text-decoration: underline; font-weight: bold; }\n"
                             ".big { font-size: 30; font-style: italic; font-family: Other; }");
    ASSERT_EQ(sheet, field->getStyleSheet());
    field->setTextValue(String("<span class=\"warn\">a</span><p class=\"BIG\">b</p><span class=\"none\">c</span>"
                               "<span>d</span>"),
                        true);
    ASSERT_EQ((Runs{"a", "b", "c", "d"}), runs(field));
    const TextStyle& warn = field->getRecords()[0].m_style;
    EXPECT_EQ(255, warn.m_color.m_r);
    EXPECT_TRUE(warn.m_underline);
    EXPECT_TRUE(warn.m_font->isBold());
    EXPECT_FALSE(warn.m_font->isItalic());
    const TextStyle& big = field->getRecords()[1].m_style;
    EXPECT_FLOAT_EQ(30, big.m_textHeight);
    EXPECT_TRUE(big.m_font->isItalic());
    EXPECT_STREQ("Other", big.m_font->getName().c_str());
    EXPECT_EQ(0, big.m_color.m_r);
    // An unknown class or none leaves the run as it was.
    for (int i : {2, 3}) {
        const TextStyle& plain = field->getRecords()[i].m_style;
        EXPECT_FLOAT_EQ(20, plain.m_textHeight) << i;
        EXPECT_EQ(field->getFont(), plain.m_font.get_ptr()) << i;
        EXPECT_FALSE(plain.m_underline) << i;
    }
    // Without the sheet the classes mean nothing.
    swftest::set(field, "styleSheet", ASValue(nullptr));
    EXPECT_EQ(nullptr, field->getStyleSheet());
    EXPECT_FALSE(field->getRecords()[0].m_style.m_underline);
}
