/*
 * All sizes are derived from three pointers into one block: its start, the read cursor and the
 * write cursor. Reads and writes check the room first, then copy and advance. The growing variant
 * makes room before using the base write; the borrowing one points the same fields at a foreign
 * buffer.
 */
#include "net/MemoryDataStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

MemoryDataStream::MemoryDataStream(uint32_t size) { init(size); }

MemoryDataStream::~MemoryDataStream() { std::free(m_data); }

void MemoryDataStream::init(uint32_t size) {
    std::free(m_data);
    m_data = size ? static_cast<uint8_t*>(std::malloc(size)) : nullptr;
    // After a failed allocation the capacity is 0, so later writes are refused instead of reaching
    // a null pointer.
    m_capacity = m_data ? size : 0;
    m_readCursor = m_writeCursor = m_data;
}

void MemoryDataStream::clear() {
    std::free(m_data);
    m_data = m_readCursor = m_writeCursor = nullptr;
    m_capacity = 0;
}

int MemoryDataStream::write(const void* src, uint32_t len) {
    if (len == 0 || len > writable()) return 0;
    std::memcpy(m_writeCursor, src, len);
    m_writeCursor += len;
    return static_cast<int>(len);
}

int MemoryDataStream::read(void* dst, uint32_t, uint32_t len) {
    if (len == 0 || len > readable()) return 0;
    std::memcpy(dst, m_readCursor, len);
    m_readCursor += len;
    return static_cast<int>(len);
}

void MemoryDataStream::seekWriter(int64_t delta) {
    int64_t offset = (m_writeCursor - m_data) + delta;
    if (offset < 0 || offset > static_cast<int64_t>(m_capacity)) return;
    m_writeCursor = m_data + offset;
}

void MemoryDataStream::seekReader(int64_t delta) {
    int64_t offset = (m_readCursor - m_data) + delta;
    // The reader stops at the written bytes, not at the capacity; a negative delta makes bytes
    // readable again.
    if (offset < 0 || offset > m_writeCursor - m_data) return;
    m_readCursor = m_data + offset;
}

void DynamicMemoryDataStream::reserve(uint32_t n) {
    if (writable() >= n) return;
    uint64_t needed = static_cast<uint64_t>(written()) + n;
    constexpr uint64_t kMaxCapacity = UINT32_MAX;
    if (needed > kMaxCapacity) return;  // the write that asked will be refused
    // A full block of 1024 asked for 100 more grows to 2 * (100 + 1024) = 2248. The sum is 64-bit,
    // so it cannot wrap before it is capped.
    uint64_t wanted = 2ull * (static_cast<uint64_t>(n) + m_capacity);
    uint32_t newCapacity = static_cast<uint32_t>(std::min<uint64_t>(wanted, kMaxCapacity));
    auto* block = static_cast<uint8_t*>(std::malloc(newCapacity));
    if (!block) return;  // the write that asked will be refused
    // The cursors point into the old block, so they are carried over as offsets.
    size_t readOffset = m_readCursor - m_data, writeOffset = m_writeCursor - m_data;
    if (m_capacity) std::memcpy(block, m_data, m_capacity);
    std::free(m_data);
    m_data = block;
    m_capacity = newCapacity;
    m_readCursor = m_data + readOffset;
    m_writeCursor = m_data + writeOffset;
}

int DynamicMemoryDataStream::write(const void* src, uint32_t len) {
    reserve(len);
    return MemoryDataStream::write(src, len);
}

NoFreeDataStream::NoFreeDataStream(void* buffer, uint32_t size, bool full) {
    m_data = m_readCursor = static_cast<uint8_t*>(buffer);
    m_capacity = buffer ? size : 0;
    m_writeCursor = full ? m_data + m_capacity : m_data;
}

// The base destructor then frees null instead of the borrowed buffer.
NoFreeDataStream::~NoFreeDataStream() { m_data = nullptr; }
