/*
 * Packs values into a byte vector at bit granularity. Bit fields collect in m_pending until eight
 * are there, while the byte-sized writers first align, so they start on a byte boundary.
 * Multi-byte numbers go out lowest byte first, unlike bit fields, which start at the highest bit.
 */
#include "tests/support/SwfBitWriter.h"

#include <cstring>

namespace testsupport {

void SwfBitWriter::writeUInt(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
        // Writing 5 in 3 bits leaves 101 pending; aligning then fills it up to A0.
        m_pending = (m_pending << 1) | ((value >> i) & 1u);
        if (++m_pendingBits == 8) {
            m_bytes.push_back(static_cast<uint8_t>(m_pending));
            m_pending = 0;
            m_pendingBits = 0;
        }
    }
}

// Keeps the low bits of the two's complement, so bits must be at least signedBits(value).
void SwfBitWriter::writeSInt(int32_t value, int bits) { writeUInt(static_cast<uint32_t>(value), bits); }

void SwfBitWriter::align() {
    if (m_pendingBits == 0) return;
    writeUInt(0, 8 - m_pendingBits);
}

void SwfBitWriter::writeU8(uint32_t value) {
    align();
    m_bytes.push_back(static_cast<uint8_t>(value));
}

void SwfBitWriter::writeU16(uint32_t value) {
    writeU8(value & 0xFF);
    writeU8((value >> 8) & 0xFF);
}

void SwfBitWriter::writeU32(uint32_t value) {
    writeU16(value & 0xFFFF);
    writeU16(value >> 16);
}

void SwfBitWriter::writeFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeU32(bits);
}

void SwfBitWriter::writeDouble(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeU32(static_cast<uint32_t>(bits));
    writeU32(static_cast<uint32_t>(bits >> 32));
}

void SwfBitWriter::writeVU32(uint32_t value) {
    do {
        uint32_t byte = value & 0x7F;
        value >>= 7;
        if (value) byte |= 0x80;
        writeU8(byte);
    } while (value);
}

void SwfBitWriter::writeString(const std::string& text) {
    for (char c : text) writeU8(static_cast<uint8_t>(c));
    writeU8(0);
}

void SwfBitWriter::writeStringWithLength(const std::string& text) {
    // The length is one byte, so it can express up to 255.
    writeU8(static_cast<uint32_t>(text.size()));
    for (char c : text) writeU8(static_cast<uint8_t>(c));
}

void SwfBitWriter::writeBytes(const std::vector<uint8_t>& bytes) {
    align();
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

const std::vector<uint8_t>& SwfBitWriter::bytes() {
    // Completes a partial byte with zeros, so later bit fields start in a new byte.
    align();
    return m_bytes;
}

int SwfBitWriter::unsignedBits(uint32_t value) {
    int bits = 0;
    while (value) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

int SwfBitWriter::signedBits(int32_t value) {
    // Inverting a negative number gives the bits needed besides the sign: -3 becomes 2, two bits
    // plus one, and fits as 101. Zero needs one bit.
    const uint32_t magnitude = value < 0 ? ~static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    return unsignedBits(magnitude) + 1;
}

}  // namespace testsupport
