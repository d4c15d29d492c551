#pragma once
// Bodies of the font tags, written for tests: DefineFont (10), DefineFont2 and DefineFont3
// (48, 75), DefineFontInfo and DefineFontInfo2 (13, 62) and DefineFontAlignZones (73),
// with glyph outlines as SHAPE records. Pass the bodies to SwfWriter::addTag.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

typedef std::vector<uint8_t> Bytes;

constexpr int kTagDefineFont2 = 48;
constexpr int kTagDefineFontInfo2 = 62;
constexpr int kTagDefineFont3 = 75;

// A SHAPE record of one closed polygon (fill style 1 on its left, no lines), in the
// font's units; no points gives an empty glyph (only the end record).
Bytes glyphOutline(const std::vector<std::pair<int32_t, int32_t>>& polygon);
// The same with one closed contour per polygon (a hole is a contour inside another).
Bytes glyphOutline(const std::vector<std::vector<std::pair<int32_t, int32_t>>>& contours);

// DefineFont: the id, the offset table (the first offset is the glyph count x 2), then
// the glyphs. `offsetShift` is added to every offset after the first as written.
Bytes defineFontBody(int id, const std::vector<Bytes>& glyphs, int offsetShift = 0);

struct KerningPair {
    uint16_t first = 0;
    uint16_t second = 0;
    int16_t adjustment = 0;
};

struct FontRecord {
    int id = 1;
    std::string name = "Font";
    bool smallText = false;
    bool shiftJis = false;
    bool ansi = false;
    bool wideOffsets = false;
    bool wideCodes = false;
    bool italic = false;
    bool bold = false;
    int language = 0;
    std::vector<Bytes> glyphs;
    // One per glyph.
    std::vector<uint16_t> codes;
    bool hasLayout = false;
    int16_t ascent = 0;
    int16_t descent = 0;
    int16_t leading = 0;
    // One per glyph; the glyph bounds are written as empty rectangles.
    std::vector<int16_t> advances;
    std::vector<KerningPair> kerning;
    // Added to the code-table offset as written (the glyphs then end elsewhere).
    int codeTableShift = 0;
};
// DefineFont2 and DefineFont3 share the record.
Bytes defineFont2Body(const FontRecord& font);

struct FontInfoRecord {
    int fontId = 1;
    std::string name = "Font";
    bool smallText = false;
    bool shiftJis = false;
    bool ansi = false;
    bool italic = false;
    bool bold = false;
    bool wideCodes = false;
    // Written only for DefineFontInfo2.
    int language = 1;
    std::vector<uint16_t> codes;
};
Bytes defineFontInfoBody(const FontInfoRecord& info, bool version2);

struct AlignZone {
    // Raw half floats: alignment coordinate and range, per zone.
    std::vector<std::pair<uint16_t, uint16_t>> zones;
    bool maskX = true;
    bool maskY = true;
};
Bytes defineFontAlignZonesBody(int fontId, int csmTableHint, const std::vector<AlignZone>& glyphs);

}  // namespace testsupport
