/*
 * Decodes numbers, strings and tag headers from a File whose position is the only cursor; the
 * stream itself adds just the unread bits of one byte. Bulk reads go through readBytes, which
 * zero-fills whatever the file cannot supply, so the decoders above it need no end checks of their
 * own. Tags nest on a stack of end positions: openTag pushes an end already cut to the enclosing
 * one, and closeTag pops it and seeks there. Each openTag therefore needs its closeTag, or later
 * tags are cut to the wrong end.
 */
#include "swf/core/Stream.h"

#include <cstring>

#include "swf/runtime/File.h"
#include "swf/core/Log.h"

namespace swf {

Stream::Stream(File* input, bool compressed) : m_input(input), m_compressed(compressed) {
    m_stringBuffer.reserve(256);
}

void Stream::noteReadPastEnd() {
    if (m_readPastEnd) return;
    m_readPastEnd = true;
    logError("error: the SWF data ends at offset %lld; reading past the end\n",
             static_cast<long long>(fileOffset(m_input->tell())));
}

bool Stream::readBytes(void* destination, int count) {
    const int got = m_input->read(destination, count);
    if (got >= count) return true;
    // A negative result counts as nothing read, so the whole destination is zeroed.
    const int kept = got > 0 ? got : 0;
    std::memset(static_cast<char*>(destination) + kept, 0, size_t(count - kept));
    noteReadPastEnd();
    return false;
}

int Stream::fetchByte() {
    uint8_t byte;
    readBytes(&byte, 1);
    return byte;
}

// Takes bits from the top of the current byte and fetches another only when none are left. With
// the byte 0xB4, readUInt(3) returns 5 (binary 101) and leaves 0x14 with 5 unused bits; a
// following readUInt(7) places those 5 bits above the top 2 bits of the next byte.
int Stream::readUInt(int bitCount) {
    if (bitCount <= 0) return 0;
    if (bitCount > 32) bitCount = 32;
    uint32_t value = 0;
    while (bitCount > 0) {
        if (m_unusedBits == 0) {
            m_currentByte = static_cast<uint8_t>(fetchByte());
            m_unusedBits = 8;
        }
        if (bitCount >= m_unusedBits) {
            value |= uint32_t(m_currentByte) << (bitCount - m_unusedBits);
            bitCount -= m_unusedBits;
            m_currentByte = 0;
            m_unusedBits = 0;
        } else {
            const int keep = m_unusedBits - bitCount;
            value |= uint32_t(m_currentByte) >> keep;
            // Clearing the bits already handed out lets the next read shift this byte without
            // masking it.
            m_currentByte &= static_cast<uint8_t>((1u << keep) - 1);
            m_unusedBits = static_cast<uint8_t>(keep);
            bitCount = 0;
        }
    }
    return static_cast<int>(value);
}

int Stream::readSInt(int bitCount) {
    if (bitCount <= 0) return 0;
    if (bitCount > 32) bitCount = 32;
    uint32_t value = static_cast<uint32_t>(readUInt(bitCount));
    // Copies the sign bit into the higher bits: the 5-bit value 11110 (30) becomes -2. A 32-bit
    // value already has its sign in place, and shifting by 32 would be undefined.
    if (bitCount < 32 && (value & (1u << (bitCount - 1)))) value |= ~0u << bitCount;
    return static_cast<int>(value);
}

bool Stream::readBool() { return readUInt(1) != 0; }

void Stream::align() {
    m_unusedBits = 0;
    m_currentByte = 0;
}

int Stream::readU8() {
    align();
    return fetchByte();
}

int Stream::readS8() { return static_cast<int8_t>(readU8()); }

// Builds the value from the last byte down, so the bytes 34 12 give 0x1234. The local buffer is
// what limits count to 8.
uint64_t Stream::readLittleEndian(int count) {
    uint8_t b[8];
    readBytes(b, count);
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | b[i];
    return value;
}

int Stream::readU16() {
    align();
    return static_cast<int>(readLittleEndian(2));
}

int Stream::readS16() { return static_cast<int16_t>(readU16()); }

int Stream::readU32() {
    align();
    return static_cast<int>(static_cast<uint32_t>(readLittleEndian(4)));
}

int Stream::readS32() { return readU32(); }

float Stream::readFixed() {
    // Clearing the count is enough here: readUInt replaces the stale byte before it uses it.
    m_unusedBits = 0;
    const int32_t raw = static_cast<int32_t>(static_cast<uint32_t>(readLittleEndian(4)));
    // The low 16 bits are the fraction: raw 0x00018000 is 98304, which gives 1.5.
    return static_cast<float>(raw) * (1.0f / 65536.0f);
}

float Stream::readFloat16() {
    m_unusedBits = 0;
    const uint32_t v = static_cast<uint32_t>(readLittleEndian(2));
    uint32_t bits = (v & 0x8000u) << 16;
    const uint32_t exponent = (v >> 10) & 0x1F;
    // Moves the exponent from bias 16 to the float's bias 127, hence 111: 0x4000 has exponent 16,
    // which becomes 127 and gives 1.0. Exponent 0 is not moved, so that 0x0000 stays 0.0.
    if (exponent != 0) bits |= (exponent + 111) << 23;
    bits |= (v & 0x3FFu) << 13;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float Stream::readFloat() {
    m_unusedBits = 0;
    const uint32_t bits = static_cast<uint32_t>(readLittleEndian(4));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double Stream::readDouble() {
    m_unusedBits = 0;
    const uint64_t bits = readLittleEndian(8);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Each byte gives 7 bits, lowest group first, and its top bit says that another follows: AC 02 is
// 0x2C + (2 << 7) = 300. A fifth byte has room for only its low 4 bits, and the loop ends there
// whatever its top bit says.
int Stream::readVU32() {
    uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
        const uint32_t byte = static_cast<uint32_t>(readU8());
        if (i < 4)
            value |= (byte & 0x7F) << (7 * i);
        else
            value |= byte << 28;
        if (!(byte & 0x80)) break;
    }
    return static_cast<int>(value);
}

void Stream::readString(String* out) {
    align();
    m_stringBuffer.resize(0);
    for (;;) {
        char c;
        // The end of the data ends the string just as a zero byte does.
        if (!readBytes(&c, 1) || c == 0) break;
        if (!holdStringByte(c)) break;
    }
    finishString(out);
}

void Stream::readStringWithLength(String* out) {
    align();
    readStringWithLength(readU8(), out);
}

void Stream::readStringWithLength(int length, String* out) {
    align();
    m_stringBuffer.resize(0);
    // The text ends at its first zero byte; the bytes are consumed all the same.
    bool held = true;
    for (int i = 0; i < length; ++i) {
        char c;
        if (!readBytes(&c, 1)) break;
        if (held) held = holdStringByte(c);  // what cannot be held is still consumed
    }
    finishString(out);
}

bool Stream::holdStringByte(char c) {
    if (m_stringBuffer.push_back(c)) return true;
    logError("error: a string of %d bytes at offset %lld is more than memory holds; cut there\n",
             m_stringBuffer.size(), static_cast<long long>(fileOffset(getPosition())));
    return false;
}

void Stream::finishString(String* out) {
    // A string that could not grow ends where it stopped; the terminator has its place
    // once anything was held (the buffer starts with 256 bytes).
    if (!m_stringBuffer.push_back(0)) {
        if (m_stringBuffer.size() == 0) {
            *out = "";
            return;
        }
        // With no room for a terminator, the last held character gives up its place to it.
        m_stringBuffer.back() = 0;
    }
    *out = m_stringBuffer.data();
}

int Stream::getPosition() { return m_input->tell(); }

void Stream::setPosition(int position) {
    align();
    m_input->seek(position);
}

int Stream::openTag() {
    align();
    const int start = getPosition();
    const int header = readU16();
    // The low 6 bits are the length and the rest is the code: 0x0045 is tag 1 with 5 bytes. A
    // length of 0x3F means that the real one follows in 32 bits.
    const int code = header >> 6;
    int64_t length = header & 0x3F;
    if (length == 0x3F) length = readS32();
    const int64_t dataStart = getPosition();

    // The end of whatever encloses this tag: the innermost open tag, else the data.
    int64_t limit = -1;
    if (m_tagEnds.size() > 0)
        limit = m_tagEnds.back();
    else if (m_dataEnd >= 0)
        limit = m_dataEnd;

    m_lastTagCut = false;
    if (length < 0) {
        logError("error: tag %d at offset %lld has a negative length (%lld); taken as empty\n", code,
                 static_cast<long long>(fileOffset(start)), static_cast<long long>(length));
        length = 0;
        m_lastTagCut = true;
    }
    // The sum is made in 64 bits, since a large claimed length would overflow an int before it
    // could be compared with the limit.
    int64_t end = dataStart + length;
    if (limit >= 0 && end > limit) {
        logError("error: tag %d at offset %lld claims %lld bytes, past the end of its data at offset %lld; "
                 "cut to fit\n",
                 code, static_cast<long long>(fileOffset(start)), static_cast<long long>(length),
                 static_cast<long long>(fileOffset(limit)));
        // The header itself may have run past the limit; the end then stays at dataStart, so the
        // applied length is never negative. With dataStart 90, a limit of 100 and a claim of 50
        // bytes, the end is 100 and the length 10.
        end = limit > dataStart ? limit : dataStart;
        m_lastTagCut = true;
    }
    // Matters when no limit is known: stream positions are ints.
    if (end > INT32_MAX) end = INT32_MAX;
    m_lastTagLength = static_cast<int>(end - dataStart);
    m_tagEnds.push_back(static_cast<int>(end));
    return code;
}

void Stream::closeTag() {
    if (m_tagEnds.size() == 0) {
        logError("error: closeTag without an open tag\n");
        return;
    }
    const int end = m_tagEnds.back();
    m_tagEnds.resize(m_tagEnds.size() - 1);
    m_input->seek(end);
    // Bits left over from the closed tag must not leak into what is read next.
    m_unusedBits = 0;
}

int Stream::getTagEndPosition() const { return m_tagEnds.size() > 0 ? m_tagEnds.back() : -1; }

}  // namespace swf
