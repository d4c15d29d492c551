#pragma once
// The player's ".fnt" bitmap fonts, written for tests: the 40-byte header, the offset
// table and the glyph records with their run-length coded pixels (all big-endian).

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

typedef std::vector<uint8_t> Bytes;

// A pixel as the reader hands it on: alpha << 24 | blue << 16 | green << 8 | red.
inline uint32_t fntPixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(g) << 8 | r;
}

// Packets: one pixel repeated count times (1 to 128), or 1 to 128 pixels as they are.
Bytes fntRun(int count, uint32_t pixel);
Bytes fntLiteral(const std::vector<uint32_t>& pixels);
// A cell's pixels as runs of equal neighbours and literals of the rest.
Bytes fntEncode(const std::vector<uint32_t>& pixels);

struct FntGlyph {
    // An empty slot has equal offsets and no record.
    bool empty = false;
    uint16_t left = 0;
    uint16_t right = 0;
    // The pixel packets as written.
    Bytes packets;
};

struct FntFont {
    // The 12 bytes the reader does not interpret.
    std::string signature = "GCFNT\1";
    int32_t width = 8;
    int32_t height = 8;
    int32_t baseline = 6;
    uint32_t sizeValue = 16;
    int32_t extraAdvance = 0;
    int32_t firstCode = 'A';
    std::vector<FntGlyph> glyphs;
    // When set, written instead of the glyph count N.
    int64_t slotCountOverride = -1;
};

Bytes fntBytes(const FntFont& font);

}  // namespace testsupport
