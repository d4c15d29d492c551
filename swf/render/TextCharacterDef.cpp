/*
 * Parses a text tag into glyph records and draws those records again at each display call. One
 * running style passes through the parse and each record stores a copy of it, so a font, colour or
 * height set by one record holds for later ones until replaced. The movie is held weakly and asked
 * for at each draw.
 */
#include "swf/render/TextCharacterDef.h"

#include "swf/core/Character.h"
#include "swf/core/MovieDefinitionSub.h"
#include "swf/core/Point.h"
#include "swf/core/Stream.h"
#include "swf/render/GlyphRecordDrawing.h"

namespace swf {

namespace {

constexpr int kTagDefineText = 11;
constexpr int kHasFont = 8;
constexpr int kHasColor = 4;
constexpr int kHasY = 2;
constexpr int kHasX = 1;

}  // namespace

TextCharacterDef::TextCharacterDef(Player* player, MovieDefinitionSub* movie) : CharacterDef(player), m_movie(movie) {}

TextCharacterDef::~TextCharacterDef() = default;

void TextCharacterDef::read(Stream* in, int tagType) {
    m_bounds.read(in);
    m_matrix.read(in);
    // Both bit widths are read once and hold for the glyphs of every record.
    const int glyphBits = in->readU8();
    const int advanceBits = in->readU8();

    TextStyle style;
    // Inside a tag the records end with it at the latest; a read past the data ends them.
    const int end = in->getTagEndPosition();
    while ((end < 0 || in->getPosition() < end) && !in->readPastEnd()) {
        const int flags = in->readU8();
        if (flags == 0) break;
        // The fields must be read in stream order: font id, colour, x, y, and only then the
        // height, although the font flag governs both the id and the height.
        if (flags & kHasFont) style.m_fontId = in->readU16();
        if (flags & kHasColor) {
            if (tagType == kTagDefineText)
                style.m_color.read_rgb(in);
            else
                style.m_color.read_rgba(in);
        }
        // Unlike font and colour, offsets do not carry over: without its flag an offset goes back
        // to 0 and the run is marked as continuing from the pen.
        style.m_hasXOffset = (flags & kHasX) != 0;
        style.m_xOffset = style.m_hasXOffset ? static_cast<float>(in->readS16()) / 20.0f : 0.0f;
        style.m_hasYOffset = (flags & kHasY) != 0;
        style.m_yOffset = style.m_hasYOffset ? static_cast<float>(in->readS16()) / 20.0f : 0.0f;
        if (flags & kHasFont) style.m_textHeight = static_cast<float>(in->readU16()) / 20.0f;

        const int count = in->readU8();
        // An empty run ends the whole text, just as a zero flags byte does.
        if (count == 0) break;
        TextGlyphRecord record;
        record.m_style = style;
        if (!record.m_glyphs.resize(count)) break;
        for (Glyph& glyph : record.m_glyphs) {
            glyph.m_glyphIndex = static_cast<int16_t>(in->readUInt(glyphBits));
            // Advances are signed, so a run can step backwards: 300 gives 15 pixels, -40 gives -2.
            glyph.m_advance = static_cast<float>(in->readSInt(advanceBits)) / 20.0f;
        }
        if (!m_records.push_back(record)) break;
    }
}

void TextCharacterDef::csmTextSetting(Stream* in, int) { m_csm.read(in); }

void TextCharacterDef::display(Character* instance) {
    if (!instance || !instance->isVisible()) return;
    displayGlyphRecords(instance, m_records, getMovie(), Point(0, 0), nullptr, 0, 0, 0, nullptr);
}

void TextCharacterDef::getBound(Rect* bound) {
    if (bound) *bound = m_bounds;
}

}  // namespace swf
