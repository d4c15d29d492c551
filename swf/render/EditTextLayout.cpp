// Laying an edit field's text out into glyph runs: one run per line and style, wrapped at
// the field's width (at the last break character of the line, or before the glyph that
// crosses the limit), lines aligned when they end, single-line fields centred on their
// first line.

#include <algorithm>
#include <cstring>

#include "swf/core/BitmapCharacterDef.h"
#include "swf/core/Log.h"
#include "swf/core/TypeIds.h"
#include "swf/core/Utf8.h"
#include "swf/render/EditTextCharacterDef.h"
#include "swf/render/EditTextLayout.h"
#include "swf/render/Font.h"
#include "swf/render/GlyphRecordDrawing.h"
#include "swf/runtime/EditTextCharacter.h"
#include "swf/runtime/HtmlReader.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"

namespace swf {

namespace {

// The count is shared by all fields, so after ten warnings the log stays quiet until
// resetMissingGlyphWarnings().
constexpr int kMaxMissingGlyphWarnings = 10;
int g_missingGlyphWarnings = 0;

// Drawn and measured 4 pixels inside the field's width.
constexpr float kFieldInset = 4;

void warnMissingGlyph(int code, const Font* font) {
    if (g_missingGlyphWarnings >= kMaxMissingGlyphWarnings) return;
    ++g_missingGlyphWarnings;
    logError("EditTextCharacter::display() -- missing glyph for char %d -- make sure character shapes for font %s are "
             "being exported into your SWF file!\n",
             code, font ? font->getName().c_str() : "");
}

// The entity at the cursor, consumed when it is one of the four known.
int readEntity(const char** cursor) {
    // The cursor stands after the '&', and names match with their semicolon and in lower case.
    // With "&lt;" the cursor moves past "lt;" and '<' comes back; with "&foo" it stays, so the '&'
    // and then "foo" appear as typed.
    static const struct {
        const char* text;
        int code;
    } kEntities[] = {{"nbsp;", ' '}, {"amp;", '&'}, {"gt;", '>'}, {"lt;", '<'}};
    for (const auto& entity : kEntities) {
        const size_t length = std::strlen(entity.text);
        if (std::strncmp(*cursor, entity.text, length) == 0) {
            *cursor += length;
            return entity.code;
        }
    }
    return '&';
}

// Takes over what the attributes decide and leaves the offsets and their flags in the style alone.
void takeAttributes(TextStyle& style, const TextAttributes& attributes) {
    style.m_font = attributes.m_font;
    style.m_color = attributes.m_color;
    style.m_underline = attributes.m_underline;
    style.m_textHeight = static_cast<float>(attributes.m_size);
}

// Every run at the end of the list whose baseline is `from` moves to `to`.
void lowerLastLine(array<TextGlyphRecord>& records, float from, float to) {
    for (int i = records.size() - 1; i >= 0 && records[i].m_style.m_yOffset == from; --i)
        records[i].m_style.m_yOffset = to;
}

}  // namespace

void resetMissingGlyphWarnings() { g_missingGlyphWarnings = 0; }

// Lays the whole text out anew. The pen, line start and last break are members because a text can
// arrive in several pieces, through appendText() and appendImage(), which continue the same line.
// They must be reset first; a break glyph of -1 means that the line has no break yet.
void EditTextCharacter::formatText() {
    m_laidOut = true;
    m_records.resize(0);
    m_penX = 0;
    m_penY = 0;
    m_lineStart = 0;
    m_lastBreakRecord = 0;
    m_lastBreakGlyph = -1;
    m_textBounds = Rect(0, 0, 0, 0);
    // Without a font the field is left with no records and empty bounds.
    if (!m_font) return;
    ++m_layoutCount;

    if (m_html) {
        html_reader::parse(this);
    } else {
        TextAttributes attributes;
        attributes.m_font = m_font;
        attributes.m_size = static_cast<int>(m_fontSize);
        attributes.m_color = m_textColor;
        appendText(m_text.c_str(), attributes, false);
    }
    // appendText() aligns a line when a newline or a wrap ends it. The last line has no such end
    // and is aligned here.
    alignLine(m_alignment, m_lineStart, m_penX);

    // The shift is worked out before the loop, which changes the first record too. With baselines
    // 12 and 26 and a text height of 12 it is 12 - 6 - 13 = -7, and the baselines become 5 and 19.
    if (!m_multiline && m_records.size() > 1) {
        float lowest = 0;
        for (const TextGlyphRecord& record : m_records) {
            if (record.m_style.m_hasYOffset) lowest = std::max(lowest, record.m_style.m_yOffset);
        }
        const TextStyle& first = m_records[0].m_style;
        const float shift = first.m_yOffset - first.m_textHeight * 0.5f - lowest * 0.5f;
        for (TextGlyphRecord& record : m_records) {
            if (record.m_style.m_hasYOffset) record.m_style.m_yOffset += shift;
        }
    }

    Root* root = getRoot();
    if (root && root->isAutoLoadGlyphs()) preloadGlyphs();
}

// Adds one piece of text in one style, starting at the pen, and leaves the pen where the next
// piece goes on. Glyphs collect in a run, which is pushed to the records when its line ends or the
// text does.
void EditTextCharacter::appendText(const char* text, const TextAttributes& attributes, bool entities) {
    Font* font = attributes.m_font.get_ptr();
    if (!text || !font) return;
    const int size = attributes.m_size;
    const float glyphScale = getGlyphScale(getPlayer());
    // Factor from font units to pixels: size 16 at glyph scale 1 gives 16 / 1024, and a font in
    // twips a twentieth of that.
    float k = static_cast<float>(size) / (glyphScale * 1024.0f);
    if (font->isGlyphUnitsInTwips()) k /= 20.0f;
    const int unitsPerEm = font->getUnitsPerEM();
    const float fontHeight = font->getHeight();
    // Size 20 with a font height of 1200 on 1000 units per em gives 24. The size itself stands in
    // when the font gives no units or no height.
    float lineHeight = unitsPerEm != 0 ? static_cast<float>(size) * fontHeight / static_cast<float>(unitsPerEm) : 0;
    if (lineHeight == 0) lineHeight = static_cast<float>(size);
    const float lineAdvance = lineHeight + font->getLeading() * k + m_leading;
    const float baseline = static_cast<float>(size) + m_penY + (font->getLeading() - font->getDescent()) * k;
    const float descent = font->getDescent() * k;
    const float indentStart = std::max(0.0f, m_leftMargin + m_indent);
    const float limit = m_fieldBounds.m_x_max - m_fieldBounds.m_x_min - m_rightMargin - kFieldInset;

    TextGlyphRecord run;
    // Later pieces start from the last record's style. A piece that needs a lower baseline, such
    // as larger letters after small ones, moves the runs already on the line down to its own; a
    // smaller one keeps the line's baseline.
    if (m_records.size() > 0) {
        run.m_style = m_records.back().m_style;
        const float lastY = m_records.back().m_style.m_yOffset;
        if (baseline > lastY) {
            lowerLastLine(m_records, lastY, baseline);
            run.m_style.m_yOffset = baseline;
        }
    } else {
        run.m_style.m_yOffset = baseline;
    }
    takeAttributes(run.m_style, attributes);
    run.m_style.m_hasXOffset = true;
    run.m_style.m_hasYOffset = true;
    run.m_style.m_fontLookup = true;
    run.m_style.m_xOffset = indentStart + m_penX;
    const float startY = run.m_style.m_yOffset;
    float x = run.m_style.m_xOffset;
    float y = startY;
    m_caretX = x;
    m_caretY = y;

    int counter = 0;
    int previous = -1;
    // The run starts the next line at x; breaks are looked for from there.
    const auto startLine = [&](float startX) {
        run.m_glyphs.resize(0);
        takeAttributes(run.m_style, attributes);
        x = startX;
        y += lineAdvance;
        run.m_style.m_xOffset = x;
        run.m_style.m_yOffset = y;
    };
    // The line that ended with the last record is aligned; the next one starts.
    const auto endLine = [&](float lineWidth) {
        // Callers push the finished run first, so m_records.size() is the index the next line's
        // first record will get. The alignment must come before the reset, as it needs the old
        // line start.
        alignLine(m_alignment, m_lineStart, lineWidth);
        m_lastBreakGlyph = -1;
        m_lastBreakRecord = m_lineStart = m_records.size();
    };
    // The caret follows the characters before its index.
    const auto moveCaret = [&]() {
        // With a caret index of 3, the characters counted 0, 1 and 2 move the caret, and it rests
        // after the third.
        if (counter < m_caretIndex) {
            m_caretX = x;
            m_caretY = y;
        }
        ++counter;
    };
    const char* cursor = text;
    for (;;) {
        int code = static_cast<int>(decodeNextUnicodeCharacter(&cursor));
        if (code == 0) break;
        if (m_password) code = '*';
        x += k * font->getKerningAdjustment(previous, code);
        // "\r\n" is one line break: the '\r' has made it, and the '\n' is neither laid out nor
        // counted for the caret.
        if (code == '\n' && previous == '\r') {
            previous = code;
            continue;
        }
        if (code == '\n' || code == '\r') {
            m_records.push_back(run);
            endLine(x);
            // A line after a newline starts with the indent, as a paragraph does; a wrapped line
            // below starts at the left margin.
            startLine(indentStart);
            moveCaret();
            previous = code;
            continue;
        }
        // A backspace takes back the width of the run's last glyph but leaves the glyph there with
        // no advance. A second one in a row finds 0 and moves nothing.
        if (code == 8) {
            if (run.m_glyphs.size() > 0) {
                x -= run.m_glyphs.back().m_advance;
                run.m_glyphs.back().m_advance = 0;
            }
            previous = code;
            continue;
        }

        int glyphCode = code;
        float factor = 1;
        // The break is stored as the index the glyph is about to get. Code 17 is a break place
        // without width: its factor of 0 clears the advance. Code 160 and the "nbsp;" entity draw
        // a space but store no break, so the line does not wrap there.
        if (code == 17 || code == ' ') {
            m_lastBreakGlyph = run.m_glyphs.size();
            m_lastBreakRecord = m_records.size();
            glyphCode = ' ';
            factor = code == 17 ? 0.0f : 1.0f;
        } else if (code == 160) {
            glyphCode = ' ';
        } else if (code == '&' && entities) {
            glyphCode = readEntity(&cursor);
        }
        previous = code;

        Glyph glyph;
        // A missing glyph is logged but still added, so the records keep a place for its
        // character.
        if (!font->getGlyph(&glyph, glyphCode, size)) warnMissingGlyph(glyphCode, font);
        glyph.m_advance = (glyph.m_advance + m_letterSpacing) * k * factor;
        glyph.m_pixelSize = static_cast<uint16_t>(size);
        glyph.m_code = static_cast<uint16_t>(glyphCode);
        run.m_glyphs.push_back(glyph);
        float lineWidth = x + glyph.m_advance;
        x = lineWidth;

        // The run is pushed whole, then its tail is moved to the new line. Take "ab cd" with
        // advances of 10, no margins and a limit of 45: 'd' makes the width 50, the space at index
        // 2 is the break, 'c' and 'd' move, and the old line keeps "ab" with a width of 50 - 10 -
        // 20 = 20 for the alignment.
        if (lineWidth >= limit) {
            m_records.push_back(run);
            TextGlyphRecord& last = m_records.back();
            startLine(m_leftMargin);
            const int breakRecord = m_lastBreakRecord;
            const int breakGlyph = m_lastBreakGlyph;
            // Without a break, just the glyph that crossed the limit moves. It is not tested again
            // on the new line, so a glyph wider than the field cannot loop here.
            int firstMoved = last.m_glyphs.size() - 1;
            if (breakGlyph >= 0 && breakRecord < m_records.size() &&
                breakGlyph < m_records[breakRecord].m_glyphs.size()) {
                lineWidth -= m_records[breakRecord].m_glyphs[breakGlyph].m_advance;
                // A break in an earlier run of the line moves this whole run down. If the crossing
                // glyph is itself the break, nothing is left to move and the next line starts
                // empty.
                firstMoved = breakRecord == m_records.size() - 1 ? breakGlyph + 1 : 0;
            }
            for (int i = firstMoved; i < last.m_glyphs.size(); ++i) {
                const Glyph& moved = last.m_glyphs[i];
                run.m_glyphs.push_back(moved);
                x += moved.m_advance;
                lineWidth -= moved.m_advance;
            }
            // The break character is dropped from the end of the old line when it lies in this
            // run.
            const bool dropBreak = breakGlyph >= 0 && firstMoved == breakGlyph + 1;
            last.m_glyphs.resize(dropBreak ? breakGlyph : firstMoved);
            endLine(lineWidth);
        }

        // Comes after the wrap, so the caret follows a moved character to its new line.
        moveCaret();
        m_textBounds.m_x_min = std::min(m_textBounds.m_x_min, x);
        m_textBounds.m_x_max = std::max(m_textBounds.m_x_max, x);
        m_textBounds.m_y_min = std::min(m_textBounds.m_y_min, y + descent);
        m_textBounds.m_y_max = std::max(m_textBounds.m_y_max, y + descent);
    }

    m_caretX += k * font->getLeading();
    // Takes off what the baseline had added to the pen, so the caret goes from the baseline to the
    // top of its line, where showCursor() starts drawing.
    m_caretY -= static_cast<float>(size) + (font->getLeading() - font->getDescent()) * k;
    // Pushed even when empty: after a final newline this record carries the new line's position to
    // the next piece.
    m_records.push_back(run);
    // Kept without the indent, which the next piece adds again.
    m_penX = x - indentStart;
    m_penY += y - startY;
}

// Puts a picture into the line as a record with a single glyph. A bitmap exported under the name
// comes first; otherwise the player is asked to make one. Without a bitmap nothing is added and
// the pen stays.
void EditTextCharacter::appendImage(const String& name, int width, int height) {
    smart_ptr<BitmapInfo> bitmap;
    CharacterDef* exported = findExportedResource(name);
    if (exported && exported->is(AS_BITMAP_DEF)) {
        bitmap = static_cast<BitmapCharacterDef*>(exported)->getBitmapInfo();
    } else if (Player* player = getPlayer()) {
        // Copies are passed, so the sizes tested below are still the caller's.
        int w = width;
        int h = height;
        bitmap = player->createTextureBitmap(name.c_str(), name.c_str(), w, h);
    }
    if (!bitmap) return;
    // A size below 1 means the bitmap's own.
    if (width < 1) width = bitmap->getWidth();
    if (height < 1) height = bitmap->getHeight();

    Glyph glyph;
    glyph.m_kind = Glyph::KIND_IMAGE;
    glyph.m_bitmap = bitmap;
    glyph.m_advance = static_cast<float>(width);
    glyph.m_box = Rect(0, static_cast<float>(width), 0, static_cast<float>(height));
    glyph.m_pixelSize = 1024;
    glyph.m_glyphIndex = -1;
    glyph.m_code = 0;

    TextGlyphRecord record;
    // The picture stands on the baseline. With the pen at 0, a height of 40 moves a line whose
    // baseline is 12 down to 40, unless m_imageWrapWidthOnly is set; then it takes the line's
    // baseline as it is.
    const float bottom = m_penY + static_cast<float>(height);
    if (m_records.size() > 0) {
        record.m_style = m_records.back().m_style;
        const float lastY = m_records.back().m_style.m_yOffset;
        if (bottom > lastY && !m_imageWrapWidthOnly) {
            lowerLastLine(m_records, lastY, bottom);
            record.m_style.m_yOffset = bottom;
        }
    } else {
        record.m_style.m_yOffset = bottom;
    }
    record.m_style.m_xOffset = m_penX + std::max(0.0f, m_leftMargin + m_indent);
    record.m_style.m_color = Color(255, 255, 255, 255);
    record.m_style.m_font = nullptr;
    record.m_style.m_underline = false;
    // The text height at which the factor k of appendText() is 1, as the picture's box and advance
    // are already in pixels.
    record.m_style.m_textHeight = getGlyphScale(getPlayer()) * 1024.0f;
    record.m_style.m_hasXOffset = true;
    record.m_style.m_hasYOffset = true;
    record.m_style.m_fontLookup = false;
    record.m_glyphs.push_back(glyph);
    m_records.push_back(record);
    // The limit is not tested here; a line that has become too wide wraps at the next glyph of
    // text.
    m_penX += static_cast<float>(width);
}

// Shifts the records from firstRecord to the end of the list, so it must run before the next line
// adds its own. In a field 204 wide without a right margin, a line of 100 leaves 204 - 100 - 4 =
// 100: right alignment shifts by 100, centring by 50, and justified text stays where it is.
void EditTextCharacter::alignLine(int alignment, int firstRecord, float lineWidth) {
    if (alignment == EditTextCharacterDef::ALIGN_LEFT) return;
    float shift = m_fieldBounds.m_x_max - m_fieldBounds.m_x_min - m_rightMargin - lineWidth - kFieldInset;
    if (alignment == EditTextCharacterDef::ALIGN_CENTER) shift *= 0.5f;
    if (alignment == EditTextCharacterDef::ALIGN_JUSTIFY) shift = 0;
    for (int i = std::max(0, firstRecord); i < m_records.size(); ++i) {
        if (m_records[i].m_style.m_hasXOffset) m_records[i].m_style.m_xOffset += shift;
    }
    // The caret moves with the line so that it stays beside its character.
    m_caretX += shift;
}

}  // namespace swf
