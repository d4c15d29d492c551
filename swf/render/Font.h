#pragma once
// A font of a movie, made from its font tags (DefineFont, DefineFont2, DefineFont3, with
// DefineFontInfo, DefineFontInfo2 and DefineFontAlignZones): its name and style, its glyph
// outlines, the code table from character codes to glyph indexes and the layout block
// (ascent, descent, leading, advances and kerning). Text asks it for glyphs: a bitmap
// font of the same name first, then the device font, and only then the movie's own
// outlines. Built while the movie loads, read-only afterwards.

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/core/CharacterDef.h"
#include "swf/core/Hash.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/String.h"

namespace swf {

class MovieDefinitionSub;
class ShapeCharacterDef;
class Stream;
struct Glyph;

class Font : public CharacterDef {
public:
    // An alignment zone of a glyph: its coordinate and range.
    struct zone_record {
        float m_coordinate = 0;
        float m_range = 0;
    };
    struct align_zones {
        array<zone_record> m_zones;
        bool m_maskX = false;
        bool m_maskY = false;
    };

    explicit Font(Player* player);
    ~Font() override;

    bool is(int typeId) const override;

    // DefineFont (10), DefineFont2 (48) and DefineFont3 (75) after the font id; other
    // codes are ignored.
    void read(Stream* in, int tagType, MovieDefinitionSub* movie);
    // The rest of a DefineFontInfo (13) or DefineFontInfo2 (62) tag.
    void readFontInfo(Stream* in, int tagType);
    // The rest of a DefineFontAlignZones (73) tag.
    void readFontAlignzones(Stream* in, int tagType);
    // One code per glyph (16 bits with wide codes, else 8), mapped to its glyph index.
    void readCodeTable(Stream* in);

    // The glyph of a character at a pixel size: from a bitmap font, the device font or the
    // font's code table, in that order. False when none has it. The advance is in units of
    // 1024 per em (times 20 for glyph units in twips), 512 when nothing gives one.
    bool getGlyph(Glyph* glyph, int code, int pixelSize) const;
    // The outline of a glyph, or null for an index at or beyond the glyph count.
    ShapeCharacterDef* getGlyphByIndex(int index) const;
    // The glyph index of a code in the code table, or -1.
    int getGlyphIndex(int code) const;
    float getKerningAdjustment(int code1, int code2) const;
    // The bitmap font's height, else the device face's ascender - descender, else 0.
    float getHeight() const;
    // 1024 for a bitmap font, else the device face's units per em, else 1.
    int getUnitsPerEM() const;
    // Takes the name, the six flags, ascent, descent, leading and the CSM table hint.
    void copyFrom(const Font& other);
    // Takes what draws the other font's glyphs: its outlines (shared, they are read-only),
    // code table, advances, kerning, alignment zones and glyph units.
    void copyGlyphsFrom(const Font& other);

    const String& getName() const { return m_name; }
    void setName(const String& name) { m_name = name; }
    bool isBold() const { return m_bold; }
    bool isItalic() const { return m_italic; }
    void setBold(bool bold) { m_bold = bold; }
    void setItalic(bool italic) { m_italic = italic; }
    bool isSmallText() const { return m_smallText; }
    bool isShiftJIS() const { return m_shiftJIS; }
    bool isANSI() const { return m_ansi; }
    bool hasWideCodes() const { return m_wideCodes; }
    float getAscent() const { return m_ascent; }
    float getDescent() const { return m_descent; }
    float getLeading() const { return m_leading; }
    int getGlyphCount() const { return m_glyphs.size(); }
    int getAdvanceCount() const { return m_advances.size(); }
    int getCodeTableSize() const { return m_codeTable.size(); }
    int getKerningCount() const { return m_kerning.size(); }
    int getCsmTableHint() const { return m_csmTableHint; }
    const array<align_zones>& getAlignZones() const { return m_alignZones; }
    bool hasAlignZones() const { return m_hasAlignZones; }
    // Set for DefineFont3 and for fonts with align zones: the outlines, advances and
    // layout are in twips, 20 times the units of the other fonts.
    bool isGlyphUnitsInTwips() const { return m_unitsInTwips; }
    MovieDefinitionSub* getOwningMovie() const { return m_owningMovie; }

private:
    struct code_hash {
        uint32_t operator()(uint16_t code) const { return code; }
    };

    void readDefineFont(Stream* in, MovieDefinitionSub* movie);
    void readDefineFont2(Stream* in, MovieDefinitionSub* movie);
    void readLayout(Stream* in, int end);
    int readCode(Stream* in) const;
    static uint32_t kerningKey(int code1, int code2) { return uint32_t(code1 & 0xffff) << 16 | uint32_t(code2 & 0xffff); }

    array<smart_ptr<ShapeCharacterDef>> m_glyphs;
    String m_name;
    MovieDefinitionSub* m_owningMovie = nullptr;
    bool m_smallText = false;
    bool m_shiftJIS = false;
    bool m_ansi = true;
    bool m_italic = false;
    bool m_bold = false;
    bool m_wideCodes = false;
    hash<uint16_t, uint16_t, code_hash> m_codeTable;
    float m_ascent = 0;
    float m_descent = 0;
    float m_leading = 0;
    array<float> m_advances;
    hash<uint32_t, float> m_kerning;
    uint8_t m_csmTableHint = 0;
    array<align_zones> m_alignZones;
    bool m_hasAlignZones = false;
    bool m_unitsInTwips = false;
};

}  // namespace swf
