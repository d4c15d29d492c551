/*
 * Builds font tag bodies as byte vectors, each function filling its own SwfBitWriter from front to
 * back and returning a copy of the bytes. Glyph outlines come first, as separate byte-aligned
 * SHAPE records. The font bodies take them ready-made, so an offset table can be worked out from
 * their sizes before any glyph byte is written. Parallel lists such as codes, advances and glyphs
 * are not compared in length, so a mismatch goes into the bytes as it stands.
 */
#include "tests/support/SwfFontWriter.h"

#include <algorithm>

#include "tests/support/SwfBitWriter.h"
#include "tests/support/SwfRecordWriter.h"

namespace testsupport {

namespace {

// The 4-bit size field holds the width less 2, so the width is raised to at least 2 even for a
// zero delta. With dx = 100 and dy = 0, 100 needs 8 signed bits and the field holds 6.
void writeStraightEdge(SwfBitWriter& out, int32_t dx, int32_t dy) {
    const int bits = std::max(2, std::max(SwfBitWriter::signedBits(dx), SwfBitWriter::signedBits(dy)));
    out.writeUInt(1, 1);  // edge
    out.writeUInt(1, 1);  // straight
    out.writeUInt(uint32_t(bits - 2), 4);
    out.writeUInt(1, 1);  // general line
    out.writeSInt(dx, bits);
    out.writeSInt(dy, bits);
}

// The width must follow the wideCodes flag of the same body, because a reader sizes the code table
// and the kerning pairs from that flag.
void writeCode(SwfBitWriter& out, uint16_t code, bool wide) {
    if (wide)
        out.writeU16(code);
    else
        out.writeU8(code);
}

}  // namespace

// The spelled-out vector type selects the contour overload; a polygon without points becomes an
// empty contour list, which leaves only the end record.
Bytes glyphOutline(const std::vector<std::pair<int32_t, int32_t>>& polygon) {
    if (polygon.empty()) return glyphOutline(std::vector<std::vector<std::pair<int32_t, int32_t>>>{});
    return glyphOutline(std::vector<std::vector<std::pair<int32_t, int32_t>>>{polygon});
}

Bytes glyphOutline(const std::vector<std::vector<std::pair<int32_t, int32_t>>>& contours) {
    SwfBitWriter out;
    out.writeUInt(1, 4);  // fill index bits
    out.writeUInt(0, 4);  // line index bits
    bool first = true;
    for (const auto& polygon : contours) {
        if (polygon.empty()) continue;
        const int32_t x0 = polygon[0].first;
        const int32_t y0 = polygon[0].second;
        // The move is absolute in glyph units while the edges after it are relative, so x and y
        // below track the pen.
        const int bits = std::max(SwfBitWriter::signedBits(x0), SwfBitWriter::signedBits(y0));
        out.writeUInt(0, 1);                   // style change
        // Only the first contour drawn selects the fill; later moves leave it in force. The flag
        // is cleared after a contour is written, so empty contours ahead of it do not lose the
        // fill.
        out.writeUInt(first ? 0x03 : 0x01, 5);  // (fill style 0,) move to
        out.writeUInt(uint32_t(bits), 5);
        out.writeSInt(x0, bits);
        out.writeSInt(y0, bits);
        if (first) out.writeUInt(1, 1);  // fill style 0 = 1
        first = false;
        int32_t x = x0;
        int32_t y = y0;
        // The loop runs one step past the last point to return to the first. The triangle (0,0),
        // (100,0), (0,100) gives the edges (100,0), (-100,100) and (0,-100).
        for (size_t i = 1; i <= polygon.size(); ++i) {
            const auto& next = i < polygon.size() ? polygon[i] : polygon[0];
            writeStraightEdge(out, next.first - x, next.second - y);
            x = next.first;
            y = next.second;
        }
    }
    out.writeUInt(0, 1);
    out.writeUInt(0, 5);  // end of shape
    // Offset tables count whole bytes, so each glyph has to end on a byte boundary.
    out.align();
    return out.bytes();
}

// Two glyphs of 10 and 7 bytes have a 4-byte table and the offsets 4 and 14; an offsetShift of 3
// turns the second into 17 and leaves the glyph data where it was.
Bytes defineFontBody(int id, const std::vector<Bytes>& glyphs, int offsetShift) {
    SwfBitWriter out;
    out.writeU16(uint32_t(id));
    uint32_t offset = uint32_t(glyphs.size() * 2);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        // The first offset stays unshifted because a reader takes the glyph count from it, as half
        // its value.
        out.writeU16(offset + uint32_t(i > 0 ? offsetShift : 0));
        offset += uint32_t(glyphs[i].size());
    }
    for (const Bytes& glyph : glyphs) out.writeBytes(glyph);
    return out.bytes();
}

Bytes defineFont2Body(const FontRecord& font) {
    SwfBitWriter out;
    out.writeU16(uint32_t(font.id));
    out.writeBool(font.hasLayout);
    out.writeBool(font.shiftJis);
    out.writeBool(font.smallText);
    out.writeBool(font.ansi);
    out.writeBool(font.wideOffsets);
    out.writeBool(font.wideCodes);
    out.writeBool(font.italic);
    out.writeBool(font.bold);
    out.writeU8(uint32_t(font.language));
    out.writeStringWithLength(font.name);
    out.writeU16(uint32_t(font.glyphs.size()));
    const uint32_t entry = font.wideOffsets ? 4 : 2;
    // The table has one entry more than there are glyphs, the last one for the code table. Three
    // glyphs start at offset 8 with narrow entries and at 16 with wide ones.
    uint32_t offset = uint32_t(font.glyphs.size() + 1) * entry;
    auto writeOffset = [&](uint32_t value) {
        if (font.wideOffsets)
            out.writeU32(value);
        else
            out.writeU16(value);
    };
    for (const Bytes& glyph : font.glyphs) {
        writeOffset(offset);
        offset += uint32_t(glyph.size());
    }
    writeOffset(offset + uint32_t(font.codeTableShift));
    for (const Bytes& glyph : font.glyphs) out.writeBytes(glyph);
    for (uint16_t code : font.codes) writeCode(out, code, font.wideCodes);
    // Without layout the body ends at the codes, and the metrics, advances and kerning in the
    // record are ignored.
    if (!font.hasLayout) return out.bytes();
    out.writeS16(font.ascent);
    out.writeS16(font.descent);
    out.writeS16(font.leading);
    for (int16_t advance : font.advances) out.writeS16(advance);
    for (size_t i = 0; i < font.glyphs.size(); ++i) writeRect(out, 0, 0, 0, 0);
    out.writeU16(uint32_t(font.kerning.size()));
    for (const KerningPair& pair : font.kerning) {
        writeCode(out, pair.first, font.wideCodes);
        writeCode(out, pair.second, font.wideCodes);
        out.writeS16(pair.adjustment);
    }
    return out.bytes();
}

Bytes defineFontInfoBody(const FontInfoRecord& info, bool version2) {
    SwfBitWriter out;
    out.writeU16(uint32_t(info.fontId));
    out.writeStringWithLength(info.name);
    // Two zero bits and the six flags fill one byte. The flag order differs from that of
    // defineFont2Body, so the two lists cannot share code.
    out.writeUInt(0, 2);
    out.writeBool(info.smallText);
    out.writeBool(info.shiftJis);
    out.writeBool(info.ansi);
    out.writeBool(info.italic);
    out.writeBool(info.bold);
    out.writeBool(info.wideCodes);
    if (version2) out.writeU8(uint32_t(info.language));
    // No count goes before the codes; their number follows from the font or from the tag's length.
    for (uint16_t code : info.codes) writeCode(out, code, info.wideCodes);
    return out.bytes();
}

// Neither the glyph count nor the font's size is written, so the list should have one entry per
// glyph of the font, in glyph order.
Bytes defineFontAlignZonesBody(int fontId, int csmTableHint, const std::vector<AlignZone>& glyphs) {
    SwfBitWriter out;
    out.writeU16(uint32_t(fontId));
    out.writeUInt(uint32_t(csmTableHint), 2);
    out.writeUInt(0, 6);
    for (const AlignZone& glyph : glyphs) {
        out.writeU8(uint32_t(glyph.zones.size()));
        for (const auto& zone : glyph.zones) {
            out.writeU16(zone.first);
            out.writeU16(zone.second);
        }
        // The mask byte has Y above X, so X is the lowest bit; with both set, the default, the
        // byte is 3.
        out.writeUInt(0, 6);
        out.writeBool(glyph.maskY);
        out.writeBool(glyph.maskX);
    }
    return out.bytes();
}

}  // namespace testsupport
