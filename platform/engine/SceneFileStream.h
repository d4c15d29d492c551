#pragma once
// Reads the values of a scene file from a buffer. Every read is bounded: the first one
// that runs past the end (or finds a malformed value) fails, keeps its reason, and every
// later read fails too.

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

class SceneFileStream {
public:
    SceneFileStream(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}

    bool readByte(uint8_t& value);
    bool readInt(int32_t& value);
    bool readFloat(float& value);
    // A varuint.
    bool readCount(uint32_t& value);
    // A count of items that take at least one byte each: never more than are left.
    bool readItemCount(uint32_t& value);
    bool readString(std::string& value);
    bool readBytes(const char* expected, size_t length);

    bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }
    bool atEnd() const { return m_position == m_size; }
    size_t position() const { return m_position; }
    // Records a reason for failing (the first one counts); returns false.
    bool fail(const char* reason);

private:
    bool take(size_t length, const unsigned char*& bytes);

    const unsigned char* m_data;
    size_t m_size;
    size_t m_position = 0;
    std::string m_error;
};

}  // namespace engine
