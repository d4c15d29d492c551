/*
 * Reads a memory buffer through a position kept per cursor, while the bytes stay in the stream.
 * Read copies them and ReadRef hands out a pointer, and both advance the position by no more than
 * Available allows. Seek keeps the position between 0 and Size, which the pointer arithmetic
 * relies on.
 */
#include "zun/src/StreamMemoryBufferCursor.h"

#include <cstring>

#include "zun/src/FileIOHooks.h"
#include "zun/src/StreamMemoryBuffer.h"

namespace zun {

StreamMemoryBufferCursor::StreamMemoryBufferCursor(StreamMemoryBuffer* stream) : StreamCursorInterface(stream) {}

unsigned char* StreamMemoryBufferCursor::Data() const {
    return m_stream ? static_cast<StreamMemoryBuffer*>(m_stream)->GetBuffer() : nullptr;
}

int StreamMemoryBufferCursor::Available() {
    int available = Size() - m_position;
    return available > 0 ? available : 0;
}

int StreamMemoryBufferCursor::Seek(int offset, int origin) {
    long long target = SeekTarget(offset, origin, m_position, Size());
    // The end itself is a valid target: in 10 bytes, 10 succeeds and 11 returns -1 with the
    // position unchanged.
    if (target < 0 || target > Size()) return -1;
    m_position = static_cast<int>(target);
    return 0;
}

int StreamMemoryBufferCursor::Read(unsigned char* buffer, int length) {
    const unsigned char* data = Data();
    if (!buffer || !data || length <= 0) return 0;
    int count = length < Available() ? length : Available();
    if (count > 0) std::memcpy(buffer, data + m_position, static_cast<size_t>(count));
    m_position += count;
    return count;
}

int StreamMemoryBufferCursor::ReadRef(unsigned char*& data, int length) {
    unsigned char* buffer = Data();
    if (!buffer || length < 1) return 0;
    int count = length < Available() ? length : Available();
    data = buffer + m_position;
    m_position += count;
    return count;
}

}  // namespace zun
