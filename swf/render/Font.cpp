/*
 * Loads an SWF font and answers which glyph, advance, kerning and height its text has. read fills
 * the glyph shapes and, for DefineFont2 and DefineFont3, the code table and layout; for DefineFont
 * the codes come from readFontInfo, which must follow read because as many codes are read as there
 * are glyphs. The table readers stop at the tag's end and keep what they have read. At lookup
 * getGlyph tries a bitmap font, then a device font, then the embedded glyphs.
 */
#include "swf/render/Font.h"

#include <climits>

#include "swf/core/MovieDefinitionSub.h"
#include "swf/core/PlayerContext.h"
#include "swf/core/Rect.h"
#include "swf/core/Stream.h"
#include "swf/core/TypeIds.h"
#include "swf/render/BitmapFontEntity.h"
#include "swf/render/BitmapGlyphProvider.h"
#include "swf/render/FaceEntity.h"
#include "swf/render/Glyph.h"
#include "swf/render/GlyphProvider.h"
#include "swf/render/GlyphReader.h"
#include "swf/render/ShapeCharacterDef.h"
#include "swf/runtime/Player.h"

namespace swf {

namespace {

constexpr int kDefineFont = 10;
constexpr int kDefineFont2 = 48;
constexpr int kDefineFont3 = 75;
constexpr int kDefineFontInfo2 = 62;
// The shape records the glyphs of each font tag are read as.
constexpr int kShapeOfDefineFont = 2;
constexpr int kShapeOfDefineFont2 = 22;

// Where the tag being read ends; unbounded outside a tag.
int tagEnd(Stream* in) {
    const int end = in->getTagEndPosition();
    return end < 0 ? INT_MAX : end;
}

// Summed in 64 bits so that a large position or size cannot overflow. Reading exactly up to the
// end fits.
bool fits(Stream* in, int end, int bytes) { return int64_t(in->getPosition()) + bytes <= end; }

PlayerContext* contextOf(const Font& font) {
    Player* player = font.getPlayer();
    return player ? player->getContext() : nullptr;
}

bitmap_font_entity* bitmapFontOf(const Font& font, PlayerContext* context) {
    BitmapGlyphProvider* provider = context ? context->getBitmapGlyphProvider() : nullptr;
    return provider ? provider->get_font_entity(font.getName(), font.isBold(), font.isItalic()) : nullptr;
}

face_entity* deviceFaceOf(const Font& font, PlayerContext* context) {
    GlyphProvider* provider = context ? context->getGlyphProvider() : nullptr;
    return provider ? provider->get_face_entity(font.getName(), font.isBold(), font.isItalic()) : nullptr;
}

}  // namespace

// A DefineFont record has no name, so this one holds until readFontInfo or copyFrom sets another.
Font::Font(Player* player) : CharacterDef(player), m_name("Times New Roman") {}

Font::~Font() = default;

bool Font::is(int typeId) const { return typeId == AS_FONT || CharacterDef::is(typeId); }

void Font::read(Stream* in, int tagType, MovieDefinitionSub* movie) {
    m_owningMovie = movie;
    if (tagType == kDefineFont) {
        readDefineFont(in, movie);
    } else if (tagType == kDefineFont2 || tagType == kDefineFont3) {
        // DefineFont3 stores its glyphs and advances in units 20 times finer; getGlyph scales the
        // advances of other sources to match.
        if (tagType == kDefineFont3) m_unitsInTwips = true;
        readDefineFont2(in, movie);
    }
}

void Font::readDefineFont(Stream* in, MovieDefinitionSub* movie) {
    const int end = tagEnd(in);
    const int base = in->getPosition();
    if (!fits(in, end, 2)) return;
    const int first = in->readU16();
    // The first shape begins right after the offset table, so its offset is also the table's size:
    // 20 means 10 glyphs of two bytes each.
    const int count = first / 2;
    if (!m_glyphs.resize(count)) return;
    array<int> offsets;
    if (!offsets.resize(count)) return;
    for (int i = 0; i < count; ++i) {
        // Offsets past the tag's end leave their glyphs empty.
        if (i == 0)
            offsets[i] = first;
        else
            offsets[i] = fits(in, end, 2) ? in->readU16() : INT_MAX - base;
    }
    // The glyph array keeps its size with empty entries, so readFontInfo can still map codes to
    // indices.
    if (!movie || movie->getCreateFontShapes() != 0) return;
    GlyphReader glyphs(getPlayer(), in, end, kShapeOfDefineFont, movie);
    // An offset that did not fit was stored as INT_MAX - base, so this sum is INT_MAX: past the
    // end, yet without overflow.
    for (int i = 0; i < count; ++i) m_glyphs[i] = glyphs.read(base + offsets[i]);
}

void Font::readDefineFont2(Stream* in, MovieDefinitionSub* movie) {
    const int end = tagEnd(in);
    const int flags = in->readU8();
    const bool hasLayout = (flags & 0x80) != 0;
    m_shiftJIS = (flags & 0x40) != 0;
    m_smallText = (flags & 0x20) != 0;
    m_ansi = (flags & 0x10) != 0;
    const bool wideOffsets = (flags & 0x08) != 0;
    m_wideCodes = (flags & 0x04) != 0;
    m_italic = (flags & 0x02) != 0;
    m_bold = (flags & 0x01) != 0;
    in->readU8();  // language
    in->readStringWithLength(&m_name);
    const int count = in->readU16();
    if (in->getPosition() > end) return;

    // The glyph and code table offsets count from the first byte of the offset table.
    const int base = in->getPosition();
    const int entry = wideOffsets ? 4 : 2;
    // The table and the code-table offset must lie inside the tag.
    if (!fits(in, end, (count + 1) * entry) || !m_glyphs.resize(count)) return;
    array<uint32_t> offsets;
    if (!offsets.resize(count)) return;
    for (int i = 0; i < count; ++i) offsets[i] = wideOffsets ? uint32_t(in->readU32()) : uint32_t(in->readU16());
    const uint32_t codeTableOffset = wideOffsets ? uint32_t(in->readU32()) : uint32_t(in->readU16());
    const int64_t codeTable = int64_t(base) + codeTableOffset;

    if (movie && movie->getCreateFontShapes() == 0) {
        GlyphReader glyphs(getPlayer(), in, end, kShapeOfDefineFont2, movie);
        for (int i = 0; i < count; ++i) {
            const int64_t at = int64_t(base) + offsets[i];
            // An offset at or beyond the end is cut to the end, which also keeps the 64-bit
            // position inside an int.
            m_glyphs[i] = glyphs.read(at < end ? int(at) : end);
        }
        // Shapes that end elsewhere leave the record's tables unread; a font whose glyphs
        // passed the edge limit still has its tables.
        if (glyphs.isExhausted() && codeTable < end) in->setPosition(int(codeTable));
        if (in->getPosition() != codeTable) return;
    } else {
        if (codeTable >= end) return;
        in->setPosition(int(codeTable));
    }
    // The layout follows the codes directly, so they must be read first. readCodeTable depends on
    // m_wideCodes and the glyph count set above.
    readCodeTable(in);
    if (hasLayout) readLayout(in, end);
}

void Font::readLayout(Stream* in, int end) {
    if (!fits(in, end, 6)) return;
    m_ascent = float(in->readS16());
    m_descent = float(in->readS16());
    m_leading = float(in->readS16());
    const int count = m_glyphs.size();
    // A short tag gives only the advances it has bytes for; getGlyph uses its default for the
    // glyphs beyond them.
    const int available = (end - in->getPosition()) / 2;
    if (!m_advances.resize(count < available ? count : available)) return;
    for (int i = 0; i < m_advances.size(); ++i) m_advances[i] = float(in->readS16());
    if (m_advances.size() < count) return;
    // The glyph bounds are not kept.
    for (int i = 0; i < count; ++i) {
        if (!fits(in, end, 1)) return;
        Rect bound;
        // Read because the kerning pairs lie behind the bounds, whose size varies.
        bound.read(in);
    }
    if (!fits(in, end, 2)) return;
    const int pairs = in->readU16();
    const int codeBytes = m_wideCodes ? 2 : 1;
    // A pair takes 6 bytes with wide codes and 4 without. When a pair occurs twice, the last
    // adjustment stands.
    for (int i = 0; i < pairs && fits(in, end, 2 * codeBytes + 2); ++i) {
        const int first = readCode(in);
        const int second = readCode(in);
        const float adjustment = float(in->readS16());
        const uint32_t key = kerningKey(first, second);
        const int index = m_kerning.find_index(key);
        if (index >= 0)
            m_kerning.entry_at(index).second = adjustment;
        else
            m_kerning.add(key, adjustment);
    }
}

int Font::readCode(Stream* in) const { return m_wideCodes ? in->readU16() : in->readU8(); }

void Font::readCodeTable(Stream* in) {
    const int end = tagEnd(in);
    const int codeBytes = m_wideCodes ? 2 : 1;
    // Entry i is the code of glyph i. If a code occurs again, the later glyph replaces the earlier
    // one.
    for (int i = 0; i < m_glyphs.size() && fits(in, end, codeBytes); ++i) {
        const uint16_t code = uint16_t(readCode(in));
        const int index = m_codeTable.find_index(code);
        if (index >= 0)
            m_codeTable.entry_at(index).second = uint16_t(i);
        else
            m_codeTable.add(code, uint16_t(i));
    }
}

void Font::readFontInfo(Stream* in, int tagType) {
    in->readStringWithLength(&m_name);
    // The bits sit differently from those in readDefineFont2: shift-JIS is 0x10 here and 0x40
    // there. m_wideCodes must be set before readCodeTable, which takes its entry size from it.
    const int flags = in->readU8();
    m_smallText = (flags & 0x20) != 0;
    m_shiftJIS = (flags & 0x10) != 0;
    m_ansi = (flags & 0x08) != 0;
    m_italic = (flags & 0x04) != 0;
    m_bold = (flags & 0x02) != 0;
    m_wideCodes = (flags & 0x01) != 0;
    if (tagType == kDefineFontInfo2) in->readU8();  // language
    readCodeTable(in);
}

// Has to run after the font's own tag, since the zones are sized by the glyph count. It also
// switches the font to the finer units of DefineFont3, which changes the scale in getGlyph.
void Font::readFontAlignzones(Stream* in, int) {
    const int end = tagEnd(in);
    m_csmTableHint = uint8_t(in->readUInt(2));
    in->readUInt(6);
    m_hasAlignZones = true;
    m_unitsInTwips = true;
    if (!m_alignZones.resize(m_glyphs.size())) return;
    for (int i = 0; i < m_alignZones.size() && fits(in, end, 1); ++i) {
        align_zones& glyph = m_alignZones[i];
        const int zones = in->readU8();
        for (int z = 0; z < zones && fits(in, end, 4); ++z) {
            zone_record zone;
            zone.m_coordinate = in->readFloat16();
            zone.m_range = in->readFloat16();
            glyph.m_zones.push_back(zone);
        }
        if (!fits(in, end, 1)) return;
        const int masks = in->readU8();
        glyph.m_maskY = (masks & 0x02) != 0;
        glyph.m_maskX = (masks & 0x01) != 0;
    }
}

// Gives a bitmap with its font entity, or else an index for getGlyphByIndex. A result of false
// leaves index -1, no bitmap and an advance of 512. An embedded advance is returned as stored,
// being in the font's own units already; those of the providers and the default are multiplied by
// 20 when the font uses the finer units, so 512 becomes 10240.
bool Font::getGlyph(Glyph* glyph, int code, int pixelSize) const {
    glyph->m_glyphIndex = -1;
    glyph->m_advance = 512;
    glyph->m_bitmap = nullptr;
    glyph->m_fontEntity = nullptr;
    PlayerContext* context = contextOf(*this);
    const float scale = m_unitsInTwips ? 20.0f : 1.0f;

    if (bitmap_font_entity* font = bitmapFontOf(*this, context)) {
        float advance = glyph->m_advance;
        if (BitmapInfo* bitmap = font->getCharImage(code, pixelSize, &glyph->m_box, &advance)) {
            glyph->m_bitmap = bitmap;
            glyph->m_fontEntity = font;
            glyph->m_advance = advance * scale;
            return true;
        }
    }
    if (GlyphProvider* provider = context ? context->getGlyphProvider() : nullptr) {
        float advance = glyph->m_advance;
        face_entity* face = nullptr;
        if (BitmapInfo* bitmap = provider->getCharImage(code, m_name, m_bold, m_italic, pixelSize, &glyph->m_box,
                                                        &advance, &face)) {
            glyph->m_bitmap = bitmap;
            glyph->m_fontEntity = face;
            glyph->m_advance = advance * scale;
            return true;
        }
    }
    const int index = getGlyphIndex(code);
    if (index < 0) return false;
    glyph->m_glyphIndex = int16_t(index);
    if (index < m_advances.size()) {
        glyph->m_advance = m_advances[index];
        return true;
    }
    glyph->m_advance *= scale;
    return true;
}

ShapeCharacterDef* Font::getGlyphByIndex(int index) const {
    if (index < 0 || index >= m_glyphs.size()) return nullptr;
    // Also null for a glyph whose shape was not read.
    return m_glyphs[index].get_ptr();
}

int Font::getGlyphIndex(int code) const {
    // Checked before the cast: 0x10041 would otherwise shrink to 0x41 and find the glyph of A.
    if (code < 0 || code > 0xffff) return -1;
    uint16_t index = 0;
    return m_codeTable.get(uint16_t(code), &index) ? int(index) : -1;
}

float Font::getKerningAdjustment(int code1, int code2) const {
    float adjustment = 0;
    return m_kerning.get(kerningKey(code1, code2), &adjustment) ? adjustment : 0;
}

// Tries the fonts in the same order as getUnitsPerEM, so that dividing the two gives a height in
// ems. A FreeType descender is normally negative, so the subtraction adds: 1900 - (-500) = 2400,
// over 2048 units about 1.17.
float Font::getHeight() const {
    PlayerContext* context = contextOf(*this);
    if (bitmap_font_entity* font = bitmapFontOf(*this, context)) return font->getHeight();
    if (face_entity* face = deviceFaceOf(*this, context))
        return float(face->getFace()->ascender) - float(face->getFace()->descender);
    return 0;
}

int Font::getUnitsPerEM() const {
    PlayerContext* context = contextOf(*this);
    if (bitmapFontOf(*this, context)) return 1024;
    if (face_entity* face = deviceFaceOf(*this, context)) return int(face->getFace()->units_per_EM);
    // With neither font the height is 0, and 1 here makes the quotient 0 instead of dividing by
    // zero.
    return 1;
}

// Takes over the name, the style flags and the vertical metrics; glyphs and the tables that go
// with them need copyGlyphsFrom.
void Font::copyFrom(const Font& other) {
    m_name = other.m_name;
    m_smallText = other.m_smallText;
    m_shiftJIS = other.m_shiftJIS;
    m_ansi = other.m_ansi;
    m_italic = other.m_italic;
    m_bold = other.m_bold;
    m_wideCodes = other.m_wideCodes;
    m_ascent = other.m_ascent;
    m_descent = other.m_descent;
    m_leading = other.m_leading;
    m_csmTableHint = other.m_csmTableHint;
}

void Font::copyGlyphsFrom(const Font& other) {
    if (this == &other) return;
    m_glyphs = other.m_glyphs;
    m_owningMovie = other.m_owningMovie;
    m_codeTable = other.m_codeTable;
    m_advances = other.m_advances;
    m_kerning = other.m_kerning;
    m_alignZones = other.m_alignZones;
    m_hasAlignZones = other.m_hasAlignZones;
    // Has to travel with the advances, because getGlyph returns those unscaled and uses this flag
    // to bring the other sources to the same units.
    m_unitsInTwips = other.m_unitsInTwips;
}

}  // namespace swf
