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

int MemBuf::capacity(int n) {
    if (n <= 0) return 256;
    return (n + 255) & ~255;
}

void MemBuf::reserve(int n) {
    if (m_readOnly) return;  // the bytes are the caller's: never reallocated
    if (!m_data)
        m_data = static_cast<unsigned char*>(malloc_internal(size_t(n), MemHint_None));
    else if (m_capacity < n)
        m_data = static_cast<unsigned char*>(realloc_internal(m_data, size_t(n), size_t(m_capacity), MemHint_None));
    m_capacity = n;
}

void MemBuf::resize(int n) {
    if (m_readOnly) return;
    if (n < 0) n = 0;
    if (n > m_capacity) reserve(capacity(n));
    m_size = n;
}

void MemBuf::append(const void* bytes, int count) {
    if (count <= 0 || m_readOnly) return;
    if (m_size + count > m_capacity) reserve(capacity(m_size + count));
    std::memcpy(m_data + m_size, bytes, size_t(count));
    m_size += count;
}

void MemBuf::append(const String& text) { append(text.c_str(), text.length()); }

}  // namespace swf
