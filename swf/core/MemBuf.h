#pragma once
// Growable byte buffer in 256-byte steps, or a read-only view of caller memory. Sizes
// often come from a movie: growth that cannot be had (past INT_MAX, or more than the heap
// gives) is refused with false and leaves the buffer as it was.

#include <cstdint>

#include "swf/core/String.h"

namespace swf {

class MemBuf {
public:
    enum read_only_enum { READ_ONLY };

    MemBuf() = default;
    // Wraps caller memory without copying; such a buffer is only read (reserve, resize
    // and append leave it as it is).
    MemBuf(read_only_enum, const void* data, int size);
    MemBuf(const MemBuf&) = delete;
    MemBuf& operator=(const MemBuf&) = delete;
    ~MemBuf();

    // The block size for n bytes: 256 for 0, otherwise n rounded up to 256.
    static int64_t capacity(int64_t n);

    int size() const { return m_size; }
    int getCapacity() const { return m_capacity; }
    bool isReadOnly() const { return m_readOnly; }
    unsigned char* data() { return m_data; }
    const unsigned char* data() const { return m_data; }

    // Allocates or grows the block to n bytes (contents kept); never frees.
    bool reserve(int n);
    // Sets the size, growing the block in 256-byte steps when needed; new bytes are
    // left for the caller to fill.
    bool resize(int n);
    bool append(const void* bytes, int count);
    // The string's bytes without its terminator.
    bool append(const String& text);

private:
    int m_size = 0;
    int m_capacity = 0;
    unsigned char* m_data = nullptr;
    bool m_readOnly = false;
};

}  // namespace swf
