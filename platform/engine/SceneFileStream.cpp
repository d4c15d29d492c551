/*
 * Decodes scene-file values from a buffer with a cursor that only take moves, so one bounds check
 * serves every reader. The error text doubles as the failure flag, which lets callers chain reads
 * and test once. The buffer is not copied and must outlive the stream.
 */
#include "platform/engine/SceneFileStream.h"

#include <cstring>

namespace engine {

bool SceneFileStream::fail(const char* reason) {
    // The reason must not be empty, since an empty error text means no failure.
    if (m_error.empty()) m_error = reason;
    return false;
}

bool SceneFileStream::take(size_t length, const unsigned char*& bytes) {
    if (failed()) return false;
    // The position never exceeds the size, so this subtraction cannot wrap as a sum could. With 10
    // bytes and the cursor at 8, a length of 4 exceeds the 2 left and the cursor stays put.
    if (length > m_size - m_position) return fail("unexpected end of data");
    bytes = m_data + m_position;
    m_position += length;
    return true;
}

bool SceneFileStream::readByte(uint8_t& value) {
    const unsigned char* bytes = nullptr;
    if (!take(1, bytes)) return false;
    value = bytes[0];
    return true;
}

bool SceneFileStream::readInt(int32_t& value) {
    const unsigned char* bytes = nullptr;
    if (!take(4, bytes)) return false;
    // Building the number by shifts makes the result independent of the host's byte order.
    uint32_t bits = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool SceneFileStream::readFloat(float& value) {
    int32_t bits = 0;
    if (!readInt(bits)) return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool SceneFileStream::readCount(uint32_t& value) {
    uint32_t result = 0;
    // Each byte adds 7 bits, lowest first: 0xAC 0x02 gives 44 + (2 << 7) = 300.
    for (int shift = 0; shift < 35; shift += 7) {
        uint8_t byte = 0;
        if (!readByte(byte)) return false;
        result |= uint32_t(byte & 0x7f) << shift;
        if (!(byte & 0x80)) {
            // The fifth byte has room for 3 bits only. Its higher bits could be shifted out of the
            // 32-bit result unseen, so the byte itself is tested too.
            if (result > 0x7fffffffu || (shift == 28 && byte > 0x07)) return fail("count out of range");
            value = result;
            return true;
        }
    }
    return fail("count longer than 5 bytes");
}

bool SceneFileStream::readItemCount(uint32_t& value) {
    if (!readCount(value)) return false;
    if (value > m_size - m_position) return fail("count larger than the data left");
    return true;
}

bool SceneFileStream::readString(std::string& value) {
    uint32_t length = 0;
    if (!readCount(length)) return false;
    const unsigned char* bytes = nullptr;
    if (!take(length, bytes)) return false;
    value.assign(reinterpret_cast<const char*>(bytes), length);
    return true;
}

bool SceneFileStream::readBytes(const char* expected, size_t length) {
    const unsigned char* bytes = nullptr;
    if (!take(length, bytes)) return false;
    if (std::memcmp(bytes, expected, length) != 0) return fail("not a scene file");
    return true;
}

}  // namespace engine
