#pragma once
// A read-only window into another file: an entry stored inside an archive. Positions are
// relative to the window start; reads stop at the window end.

#include "zun/src/FileInterface.h"

namespace zun {

class FileLimited : public FileInterface {
public:
    // Seeks the handle to the window start.
    FileLimited(void* handle, const char* path, int windowOffset, int windowSize);

    int Read(void* buffer, int size, int count) override;
    int Seek(int offset, ZunFileSeekOrigin origin) override;
    int Tell() override { return m_position; }
    // Windows are read-only: always 0.
    int Write(const void* buffer, int size, int count) override;

    int GetWindowOffset() const { return m_windowOffset; }
    int GetWindowSize() const { return m_windowSize; }

private:
    int SeekTo(long long target);

    int m_windowOffset;
    int m_windowSize;
    int m_position = 0;
};

}  // namespace zun
