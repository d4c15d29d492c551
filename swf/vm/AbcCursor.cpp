/*
 * Decodes the primitive values of a bytecode block in sequence, checking each read against the
 * bytes left before touching them. Composite reads build on readU30, and the failure state they
 * share lets a caller run through several reads and test for failure once afterwards.
 */
#include "swf/vm/AbcCursor.h"

#include <cstdint>
#include <cstring>

#include "swf/vm/VU30.h"

namespace swf {

// Null data or a size that is not positive makes an empty cursor, whose first read fails.
AbcCursor::AbcCursor(const unsigned char* data, int size) : m_data(data), m_size(data && size > 0 ? size : 0) {}

void AbcCursor::fail(const char* what) {
    // Later failures are mere consequences of the first, so only the first is kept.
    if (m_failure) return;
    m_failure = what ? what : "data";
    m_failurePosition = m_position;
}

int AbcCursor::readU8() {
    if (failed()) return 0;
    if (remaining() < 1) {
        fail("a byte past the end");
        return 0;
    }
    return m_data[m_position++];
}

int AbcCursor::readU16() {
    if (failed()) return 0;
    if (remaining() < 2) {
        fail("a 16-bit number past the end");
        return 0;
    }
    const int value = m_data[m_position] | (m_data[m_position + 1] << 8);
    m_position += 2;
    return value;
}

int AbcCursor::readU30() {
    if (failed()) return 0;
    int value = 0;
    const int length = readVU30(value, m_data + m_position, m_data + m_size);
    if (length == 0) {
        fail("an integer past the end");
        return 0;
    }
    m_position += length;
    return value;
}

double AbcCursor::readD64() {
    if (failed()) return 0;
    if (remaining() < 8) {
        fail("a double past the end");
        return 0;
    }
    uint64_t bits = 0;
    // Bytes are stored lowest first; collecting them from the last to the first gives the same
    // bits on a host of either byte order.
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | m_data[m_position + i];
    m_position += 8;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool AbcCursor::readBytes(unsigned char* out, int count) {
    if (failed()) return false;
    if (count < 0 || count > remaining()) {
        fail("bytes past the end");
        return false;
    }
    if (count > 0) std::memcpy(out, m_data + m_position, size_t(count));
    m_position += count;
    return true;
}

void AbcCursor::readString(String* out) {
    const int length = readU30();
    if (failed()) return;
    if (length < 0 || length > remaining()) {
        fail("a string past the end");
        return;
    }
    const char* text = reinterpret_cast<const char*>(m_data + m_position);
    const void* zero = std::memchr(text, 0, size_t(length));
    // The position still moves by the full stored length. A length of 5 over the bytes a, b, 0, c,
    // d yields "ab" and skips all 5, which keeps the next read aligned.
    const int kept = zero ? static_cast<int>(static_cast<const char*>(zero) - text) : length;
    *out = String(text, kept);
    m_position += length;
}

int AbcCursor::readCount(int minEntryBytes, const char* what) {
    const int count = readU30();
    if (failed()) return 0;
    if (minEntryBytes < 1) minEntryBytes = 1;
    // Dividing the bytes left, rather than multiplying the count, cannot overflow. With 10 bytes
    // left and entries of at least 4, a count of 2 passes and 3 fails. This bounds what a caller
    // allocates for the table.
    if (count < 0 || count > remaining() / minEntryBytes) {
        fail(what);
        return 0;
    }
    return count;
}

int AbcCursor::readIndex(int size, bool zeroAllowed, const char* what) {
    const int index = readU30();
    if (failed()) return 0;
    return checkIndex(index, size, zeroAllowed, what) ? index : 0;
}

bool AbcCursor::checkIndex(int index, int size, bool zeroAllowed, const char* what) {
    if (failed()) return false;
    if ((index == 0 && zeroAllowed) || (index >= 0 && index < size)) return true;
    fail(what);
    return false;
}

bool AbcCursor::checkAtMost(int value, int limit, const char* what) {
    if (failed()) return false;
    if (value >= 0 && value <= limit) return true;
    fail(what);
    return false;
}

}  // namespace swf
