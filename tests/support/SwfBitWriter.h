#pragma once
// Writes SWF data for tests: bit fields most significant bit first, little-endian
// integers and numbers, encoded integers and strings. Whole-byte writes first pad a
// partly written byte with zero bits, as the SWF format does.

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class SwfBitWriter {
public:
    void writeUInt(uint32_t value, int bits);
    void writeSInt(int32_t value, int bits);
    void writeBool(bool value) { writeUInt(value ? 1 : 0, 1); }
    // Pads the pending byte with zero bits.
    void align();

    void writeU8(uint32_t value);
    void writeU16(uint32_t value);
    void writeU32(uint32_t value);
    void writeS16(int32_t value) { writeU16(static_cast<uint16_t>(value)); }
    void writeS32(int32_t value) { writeU32(static_cast<uint32_t>(value)); }
    // 16.16 fixed point from its raw 32-bit value.
    void writeFixedRaw(int32_t raw) { writeS32(raw); }
    void writeFloat(float value);
    void writeDouble(double value);
    void writeVU32(uint32_t value);
    // The bytes and a terminating zero.
    void writeString(const std::string& text);
    // A length byte, then the bytes.
    void writeStringWithLength(const std::string& text);
    void writeBytes(const std::vector<uint8_t>& bytes);

    // Everything written so far (the pending byte padded).
    const std::vector<uint8_t>& bytes();
    size_t byteCount() const { return m_bytes.size() + (m_pendingBits ? 1 : 0); }

    // The fewest bits that hold the value as an unsigned or a signed field.
    static int unsignedBits(uint32_t value);
    static int signedBits(int32_t value);

private:
    std::vector<uint8_t> m_bytes;
    uint32_t m_pending = 0;
    int m_pendingBits = 0;
};

}  // namespace testsupport
