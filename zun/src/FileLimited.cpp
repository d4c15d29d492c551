/*
 * Presents a byte range of a larger file as a file of its own. m_position counts from the window
 * start and is kept in step with the handle by Read and SeekTo, which clip or refuse whatever
 * would leave the window.
 */
#include "zun/src/FileLimited.h"

#include "zun/src/FileSystemInterface.h"

namespace zun {

FileLimited::FileLimited(void* handle, const char* path, int windowOffset, int windowSize)
    : FileInterface(handle, path, KIND_LIMITED), m_windowOffset(windowOffset), m_windowSize(windowSize) {
    // Calls the base version because the override would add the window offset a second time.
    FileInterface::Seek(m_windowOffset, ZUN_SEEK_BEGIN);
}

int FileLimited::Read(void* buffer, int size, int count) {
    // An empty window, or an item size of 0, has nothing to give (and must not divide).
    if (m_windowSize <= 0 || size <= 0 || count <= 0) return 0;
    // Computed in 64 bits so the product cannot overflow. In a window of 100 at position 90, 5
    // items of 4 bytes would end at 110, so the count drops to 10 / 4 = 2 whole items.
    long long wanted = static_cast<long long>(size) * count;
    if (m_position + wanted > m_windowSize) {
        long long fit = (static_cast<long long>(m_windowSize) - m_position) / size;
        if (fit <= 0) return 0;
        count = static_cast<int>(fit);
    }
    int items = FileInterface::Read(buffer, size, count);
    if (items > 0) m_position += size * items;
    return items;
}

int FileLimited::SeekTo(long long target) {
    // The end itself is a valid target. Beyond it the position is parked at the end without moving
    // the handle, and reads give 0 items until another seek.
    if (target > m_windowSize) {
        m_position = m_windowSize;
        return -1;
    }
    if (target < 0) {
        m_position = -1;
        return -1;
    }
    int result = FileInterface::Seek(static_cast<int>(m_windowOffset + target), ZUN_SEEK_BEGIN);
    if (result == 0) m_position = static_cast<int>(target);
    return result;
}

int FileLimited::Seek(int offset, ZunFileSeekOrigin origin) {
    switch (origin) {
        case ZUN_SEEK_CURRENT:
            return SeekTo(static_cast<long long>(m_position) + offset);
        case ZUN_SEEK_BEGIN:
            return SeekTo(offset);
        case ZUN_SEEK_END:
            return SeekTo(static_cast<long long>(m_windowSize) + offset);
    }
    return -1;
}

int FileLimited::Write(const void*, int, int) { return 0; }

}  // namespace zun
