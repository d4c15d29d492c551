#pragma once
// A block of memory with a read cursor and a write cursor. Bytes are appended at the
// write cursor and consumed at the read cursor; every read or write moves the whole
// requested amount or nothing (result 0). No lock: one thread at a time.
//
// DynamicMemoryDataStream grows on demand; NoFreeDataStream borrows a buffer it never
// frees.

#include <Poco/SharedPtr.h>

#include <cstdint>

#include "net/SharedCounter.h"

class MemoryDataStream {
public:
    MemoryDataStream() = default;
    explicit MemoryDataStream(uint32_t size);
    virtual ~MemoryDataStream();
    MemoryDataStream(const MemoryDataStream&) = delete;
    MemoryDataStream& operator=(const MemoryDataStream&) = delete;

    virtual int write(const void* src, uint32_t len);
    // dstSize is not consulted: the caller's destination must hold len bytes.
    virtual int read(void* dst, uint32_t dstSize, uint32_t len);

    // Frees the old buffer and allocates size bytes (not cleared); cursors at the start.
    void init(uint32_t size);
    // Frees the buffer: the stream is empty again.
    void clear();
    // Moves a cursor by delta when the result stays inside its range; otherwise nothing.
    void seekWriter(int64_t delta);
    void seekReader(int64_t delta);

    uint8_t* data() const { return m_data; }
    uint32_t capacity() const { return m_capacity; }
    uint8_t* readCursor() const { return m_readCursor; }
    uint8_t* writeCursor() const { return m_writeCursor; }
    uint32_t readable() const { return static_cast<uint32_t>(m_writeCursor - m_readCursor); }
    uint32_t written() const { return static_cast<uint32_t>(m_writeCursor - m_data); }
    uint32_t writable() const { return static_cast<uint32_t>(m_data + m_capacity - m_writeCursor); }
    // Sets both cursors back to the start of the buffer, for reuse.
    void rewind() { m_readCursor = m_writeCursor = m_data; }

protected:
    uint8_t* m_data = nullptr;
    uint32_t m_capacity = 0;
    uint8_t* m_readCursor = nullptr;
    uint8_t* m_writeCursor = nullptr;
};

class DynamicMemoryDataStream : public MemoryDataStream {
public:
    DynamicMemoryDataStream() = default;
    explicit DynamicMemoryDataStream(uint32_t size) : MemoryDataStream(size) {}

    // Ensures writable() >= n; growth doubles old capacity plus n, keeping the cursors,
    // but never passes a 32-bit capacity: a write that would is refused.
    void reserve(uint32_t n);
    int write(const void* src, uint32_t len) override;
};

class NoFreeDataStream : public MemoryDataStream {
public:
    // full: the whole buffer is ready to be read (the write cursor is at its end).
    NoFreeDataStream(void* buffer, uint32_t size, bool full);
    ~NoFreeDataStream() override;
};

typedef Poco::SharedPtr<MemoryDataStream, SharedCounter> MemoryDataStreamPtr;
