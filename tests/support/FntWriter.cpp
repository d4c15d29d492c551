/*
 * Writes bitmap fonts as bytes for tests, with all numbers big-endian. Pixels are first packed
 * into run and literal packets, which a glyph then carries; the font writer lays out header,
 * offset table and records around them.
 */
#include "tests/support/FntWriter.h"

namespace testsupport {

namespace {

void put32(Bytes& out, uint32_t value) {
    out.push_back(uint8_t(value >> 24));
    out.push_back(uint8_t(value >> 16));
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

void put16(Bytes& out, uint32_t value) {
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

}  // namespace

Bytes fntRun(int count, uint32_t pixel) {
    // The top bit marks a run and the low seven bits hold count - 1: a run of 3 starts with 0x82,
    // followed by one pixel.
    Bytes out{uint8_t(0x80 | ((count - 1) & 0x7f))};
    put32(out, pixel);
    return out;
}

Bytes fntLiteral(const std::vector<uint32_t>& pixels) {
    Bytes out{uint8_t((pixels.size() - 1) & 0x7f)};
    for (uint32_t pixel : pixels) put32(out, pixel);
    return out;
}

Bytes fntEncode(const std::vector<uint32_t>& pixels) {
    Bytes out;
    size_t i = 0;
    while (i < pixels.size()) {
        // A run stops at 128, the most a packet can hold: 130 equal pixels become runs of 128 and
        // 2.
        size_t run = 1;
        while (i + run < pixels.size() && run < 128 && pixels[i + run] == pixels[i]) ++run;
        if (run > 1) {
            const Bytes packet = fntRun(int(run), pixels[i]);
            out.insert(out.end(), packet.begin(), packet.end());
            i += run;
            continue;
        }
        std::vector<uint32_t> literal;
        // A literal ends before a pixel that equals its successor, so A B C C becomes the literal
        // A B and a run of two C.
        while (i < pixels.size() && literal.size() < 128 && (i + 1 >= pixels.size() || pixels[i + 1] != pixels[i]))
            literal.push_back(pixels[i++]);
        if (literal.empty()) literal.push_back(pixels[i++]);
        const Bytes packet = fntLiteral(literal);
        out.insert(out.end(), packet.begin(), packet.end());
    }
    return out;
}

Bytes fntBytes(const FntFont& font) {
    Bytes out(font.signature.begin(), font.signature.end());
    // The signature is padded with zeros or cut to 12 bytes; seven 4-byte values complete the
    // 40-byte header.
    out.resize(12, 0);
    // An override changes just the count written here; the offset table still follows the real
    // glyphs.
    const uint32_t slots = font.slotCountOverride >= 0 ? uint32_t(font.slotCountOverride) : uint32_t(font.glyphs.size());
    put32(out, slots);
    put32(out, uint32_t(font.width));
    put32(out, uint32_t(font.height));
    put32(out, uint32_t(font.baseline));
    put32(out, font.sizeValue);
    put32(out, uint32_t(font.extraAdvance));
    put32(out, uint32_t(font.firstCode));
    // Offsets count from the start of the file, past N + 1 table entries: with two glyphs the
    // first record lies at 40 + 12 = 52.
    uint32_t offset = uint32_t(40 + 4 * (font.glyphs.size() + 1));
    Bytes records;
    for (const FntGlyph& glyph : font.glyphs) {
        put32(out, offset);
        // An empty glyph leaves the offset as it is, so the next entry repeats it.
        if (glyph.empty) continue;
        put16(records, glyph.left);
        put16(records, glyph.right);
        records.insert(records.end(), glyph.packets.begin(), glyph.packets.end());
        offset = uint32_t(40 + 4 * (font.glyphs.size() + 1) + records.size());
    }
    // The extra last entry marks where the final record ends.
    put32(out, offset);
    out.insert(out.end(), records.begin(), records.end());
    return out;
}

}  // namespace testsupport
