#pragma once
// A sound file over one stdio handle, as the resource packages hand it out.

#include <cstdio>

#include "zun/soundmng/SoundFileInterface.h"

namespace zun {

class PureFile : public SoundFileInterface {
public:
    // Takes ownership of file.
    explicit PureFile(FILE* file) : m_file(file) {}
    // Closes a file still open.
    ~PureFile() override;
    PureFile(const PureFile&) = delete;
    PureFile& operator=(const PureFile&) = delete;

    int close() override;
    int read(void* buffer, int size, int count) override;
    int seek(int offset, ZunFileSeekOrigin origin) override;
    int tell() override;

private:
    FILE* m_file;
};

}  // namespace zun
