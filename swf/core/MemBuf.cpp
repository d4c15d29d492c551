/*
 * Manages a byte block whose size and capacity are tracked apart. resize and append go through
 * growTo, which rounds up and calls reserve; shrinking lowers only the size and keeps the block.
 */
#include "swf/core/MemBuf.h"

#include <cstring>

#include "swf/core/Memory.h"

namespace swf {

MemBuf::MemBuf(read_only_enum, const void* data, int size)
    : m_size(size), m_capacity(0), m_data(static_cast<unsigned char*>(const_cast<void*>(data))), m_readOnly(true) {}

MemBuf::~MemBuf() {
    if (!m_readOnly && m_capacity != 0) free_internal(m_data, size_t(m_capacity));
    m_data = nullptr;
}

int64_t MemBuf::capacity(int64_t n) {
    if (n <= 0) return 256;
    // 1 and 256 give 256; 257 gives 512.
    return (n + 255) & ~int64_t(255);
}

bool MemBuf::reserve(int n) {
    if (m_readOnly) return false;  // the bytes are the caller's: never reallocated
    if (n < 0) return false;
    if (m_data && n <= m_capacity) return true;
    void* block = m_data ? try_realloc_internal(m_data, size_t(n), size_t(m_capacity)) : try_malloc_internal(size_t(n));
    // The result is checked before m_data is replaced, so a refused request keeps the old pointer
    // and capacity.
    if (!block && n > 0) return false;
    m_data = static_cast<unsigned char*>(block);
    m_capacity = n;
    return true;
}

namespace {

// Grows the block in 256-byte steps so that it holds n bytes.
bool growTo(MemBuf& buffer, int64_t n) {
    if (n <= buffer.getCapacity()) return true;
    int64_t wanted = MemBuf::capacity(n);
    // Tested after rounding: the largest multiple of 256 that fits an int is 2147483392, so a
    // request above that is refused.
    if (wanted > INT32_MAX) return false;
    return buffer.reserve(static_cast<int>(wanted));
}

}  // namespace

bool MemBuf::resize(int n) {
    if (m_readOnly) return false;
    if (n < 0) n = 0;
    if (!growTo(*this, n)) return false;
    m_size = n;
    return true;
}

bool MemBuf::append(const void* bytes, int count) {
    if (m_readOnly) return false;
    if (count <= 0) return true;
    // Added in 64 bits, since the sum of two ints could overflow before growTo can refuse it.
    if (!growTo(*this, int64_t(m_size) + count)) return false;
    std::memcpy(m_data + m_size, bytes, size_t(count));
    m_size += count;
    return true;
}

bool MemBuf::append(const String& text) { return append(text.c_str(), text.length()); }

}  // namespace swf
