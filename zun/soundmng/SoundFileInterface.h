#pragma once
// An audio engine file as the sound manager's IO hooks see it: the opaque handle they
// hand the engine points to one of these.

#include "zun/src/FileIOHooks.h"

namespace zun {

class SoundFileInterface {
public:
    virtual ~SoundFileInterface() = default;
    // 0 on success; 1 when already closed.
    virtual int close() = 0;
    // Items read.
    virtual int read(void* buffer, int size, int count) = 0;
    // 0 on success; 1 for an unknown origin.
    virtual int seek(int offset, ZunFileSeekOrigin origin) = 0;
    virtual int tell() = 0;
};

}  // namespace zun
