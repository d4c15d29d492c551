/*
 * Backs a stdio stream with a fixed block of memory through four callbacks. They share one
 * MemoryFile record, passed to them as the cookie, and keep its position between 0 and size, so
 * that size - position cannot underflow. The record and the buffer live until the close callback
 * runs.
 */
#include "Classes/MemoryFile.h"

#include <sys/types.h>

#include <cstdlib>
#include <cstring>

namespace {

struct MemoryFile {
    size_t position;
    size_t size;
    unsigned char* buffer;
};

ssize_t readMemory(void* cookie, char* out, size_t n) {
    auto* f = static_cast<MemoryFile*>(cookie);
    // With size 10 and position 8, a request for 5 bytes gets 2; at the end it gets 0, which stdio
    // takes as end of file.
    size_t count = f->size - f->position < n ? f->size - f->position : n;
    if (count) std::memcpy(out, f->buffer + f->position, count);
    f->position += count;
    return static_cast<ssize_t>(count);
}

ssize_t writeMemory(void* cookie, const char* in, size_t n) {
    auto* f = static_cast<MemoryFile*>(cookie);
    size_t count = f->size - f->position < n ? f->size - f->position : n;
    if (count) std::memcpy(f->buffer + f->position, in, count);
    f->position += count;
    return static_cast<ssize_t>(count);
}

int seekMemory(void* cookie, off64_t* offset, int whence) {
    auto* f = static_cast<MemoryFile*>(cookie);
    off64_t base;
    switch (whence) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = static_cast<off64_t>(f->position); break;
        case SEEK_END: base = static_cast<off64_t>(f->size); break;
        default: return -1;
    }
    off64_t target = base + *offset;
    // The end itself is a valid target.
    if (target < 0 || target > static_cast<off64_t>(f->size)) return -1;
    f->position = static_cast<size_t>(target);
    *offset = target;
    return 0;
}

int closeMemory(void* cookie) {
    auto* f = static_cast<MemoryFile*>(cookie);
    // The buffer comes from new[] but the record from malloc, so each needs its own release.
    delete[] f->buffer;
    std::free(f);
    return 0;
}

}  // namespace

FILE* openMemoryFile(unsigned char* buffer, size_t size, const char*) {
    auto* state = static_cast<MemoryFile*>(std::malloc(sizeof(MemoryFile)));
    if (!state) {
        // Ownership passes even on failure: the caller must not free the buffer after a null
        // result.
        delete[] buffer;
        return nullptr;
    }
    *state = MemoryFile{0, size, buffer};
    cookie_io_functions_t io = {readMemory, writeMemory, seekMemory, closeMemory};
    FILE* file = fopencookie(state, "r+", io);
    // Without a stream no fclose can run the callback, so it is called directly.
    if (!file) closeMemory(state);
    return file;
}
