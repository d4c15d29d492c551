/*
 * Writes rectangles, matrices, colour transforms and colours into the caller's SwfBitWriter. One
 * width field governs a group of values, so the group is measured first and its widest value sets
 * the size for all. The three bit-packed records align before they start but not after they end,
 * so a following bit field continues in their last byte.
 */
#include "tests/support/SwfRecordWriter.h"

#include <algorithm>
#include <initializer_list>

namespace testsupport {

namespace {

// For 0, 8000, 0, 8000 the result is 14: 13 bits for 8000 and one for the sign.
int bitsFor(std::initializer_list<int32_t> values) {
    int bits = 0;
    for (int32_t v : values) bits = std::max(bits, SwfBitWriter::signedBits(v));
    return bits;
}

}  // namespace

void writeRect(SwfBitWriter& out, int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax, int bits) {
    // A negative width means measure; a given one is used without comparing it to the values.
    if (bits < 0) bits = bitsFor({xMin, xMax, yMin, yMax});
    out.align();
    out.writeUInt(static_cast<uint32_t>(bits), 5);
    out.writeSInt(xMin, bits);
    out.writeSInt(xMax, bits);
    out.writeSInt(yMin, bits);
    out.writeSInt(yMax, bits);
}

namespace {

// A 5-bit count and two signed fields of that many bits (none for a count of 0).
void writePair(SwfBitWriter& out, int bits, int32_t first, int32_t second) {
    out.writeUInt(static_cast<uint32_t>(bits), 5);
    if (bits == 0) return;
    out.writeSInt(first, bits);
    out.writeSInt(second, bits);
}

}  // namespace

void writeMatrix(SwfBitWriter& out, const MatrixRecord& m) {
    out.align();
    out.writeBool(m.hasScale);
    if (m.hasScale) writePair(out, bitsFor({m.scaleX, m.scaleY}), m.scaleX, m.scaleY);
    out.writeBool(m.hasRotate);
    if (m.hasRotate) writePair(out, bitsFor({m.rotateSkew0, m.rotateSkew1}), m.rotateSkew0, m.rotateSkew1);
    // Translation has no presence flag as scale and rotation do, so its absence is written as a
    // width of 0.
    const bool noTranslation = m.translateX == 0 && m.translateY == 0;
    writePair(out, noTranslation ? 0 : bitsFor({m.translateX, m.translateY}), m.translateX, m.translateY);
}

void writeCxForm(SwfBitWriter& out, const CxFormRecord& c, bool withAlpha) {
    const int channels = withAlpha ? 4 : 3;
    int bits = 0;
    // Only terms that will be written are measured, so an unused alpha value cannot widen the
    // fields.
    for (int i = 0; i < channels; ++i) {
        if (c.hasMult) bits = std::max(bits, SwfBitWriter::signedBits(c.mult[i]));
        if (c.hasAdd) bits = std::max(bits, SwfBitWriter::signedBits(c.add[i]));
    }
    out.align();
    // The add flag comes first although the multiply terms are written ahead of the add terms.
    out.writeBool(c.hasAdd);
    out.writeBool(c.hasMult);
    out.writeUInt(static_cast<uint32_t>(bits), 4);
    if (c.hasMult) {
        for (int i = 0; i < channels; ++i) out.writeSInt(c.mult[i], bits);
    }
    if (c.hasAdd) {
        for (int i = 0; i < channels; ++i) out.writeSInt(c.add[i], bits);
    }
}

void writeRgb(SwfBitWriter& out, uint8_t r, uint8_t g, uint8_t b) {
    out.writeU8(r);
    out.writeU8(g);
    out.writeU8(b);
}

void writeRgba(SwfBitWriter& out, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    writeRgb(out, r, g, b);
    out.writeU8(a);
}

}  // namespace testsupport
