/*
 * Keeps both cursors inside one malloc block whose size never changes: an announced write that
 * does not fit throws, while a read report that is too large is cut short.
 */
#include "net/PocoMemoryDataStream.h"

#include <Poco/Exception.h>

#include <cstdio>
#include <cstdlib>
#include <new>

// A capacity of 0 still allocates one byte, because malloc(0) may return null without having
// failed.
PocoMemoryDataStream::PocoMemoryDataStream(uint32_t capacity)
    : m_data(static_cast<char*>(std::malloc(capacity ? capacity : 1))), m_capacity(capacity) {
    if (!m_data) throw std::bad_alloc();
    m_read = m_write = m_data;
}

PocoMemoryDataStream::~PocoMemoryDataStream() { std::free(m_data); }

void PocoMemoryDataStream::notifyWriteSize(uint32_t n) {
    uint32_t free = freeSpace();
    if (free < n) {
        char text[160];
        std::snprintf(text, sizeof text, "写入数据越界了，剩余内存（%d），通知写入的数据大小（%d）",
                      static_cast<int>(free), static_cast<int>(n));
        throw Poco::Exception(text);
    }
    m_write += n;
}

void PocoMemoryDataStream::notifyReadSize(uint32_t n) {
    m_read = (n > unread()) ? m_write : m_read + n;
}
