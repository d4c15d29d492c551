/*
 * Wraps one owned stdio handle for the audio engine's IO hooks; close sets the handle to null, and
 * the other methods test for that, so a call after close returns a failure value and never reaches
 * stdio.
 */
#include "zun/soundmng/PureFile.h"

namespace zun {

PureFile::~PureFile() { close(); }

int PureFile::close() {
    if (!m_file) return 1;
    int result = std::fclose(m_file);
    m_file = nullptr;
    return result;
}

int PureFile::read(void* buffer, int size, int count) {
    if (!m_file || !buffer || size <= 0 || count <= 0) return 0;
    // The result counts whole items, not bytes: with size 4 and 10 bytes left, it is 2.
    return static_cast<int>(std::fread(buffer, static_cast<size_t>(size), static_cast<size_t>(count), m_file));
}

int PureFile::seek(int offset, ZunFileSeekOrigin origin) {
    int whence = 0;
    switch (origin) {
        case ZUN_SEEK_BEGIN: whence = SEEK_SET; break;
        case ZUN_SEEK_CURRENT: whence = SEEK_CUR; break;
        case ZUN_SEEK_END: whence = SEEK_END; break;
        // The origin is judged before the handle, so an unknown one gives 1 even on a closed file.
        default: return 1;
    }
    if (!m_file) return -1;
    return std::fseek(m_file, offset, whence);
}

int PureFile::tell() { return m_file ? static_cast<int>(std::ftell(m_file)) : -1; }

}  // namespace zun
