#pragma once
// A fixed buffer of the HTTP session with two cursors: the socket's bytes are stored at
// the write cursor (then announced with notifyWriteSize) and consumed from the read
// cursor (notifyReadSize).

#include <cstdint>

class PocoMemoryDataStream {
public:
    explicit PocoMemoryDataStream(uint32_t capacity);
    ~PocoMemoryDataStream();
    PocoMemoryDataStream(const PocoMemoryDataStream&) = delete;
    PocoMemoryDataStream& operator=(const PocoMemoryDataStream&) = delete;

    // n bytes were stored at the write cursor. Throws Poco::Exception (nothing changes)
    // when fewer than n bytes were free.
    void notifyWriteSize(uint32_t n);
    // n bytes were consumed; the read cursor never passes the write cursor.
    void notifyReadSize(uint32_t n);
    // Both cursors back to the start.
    void empty() { m_read = m_write = m_data; }
    // The read cursor back to the start: everything stored is unread again.
    void rewindReader() { m_read = m_data; }

    char* data() const { return m_data; }
    char* readCursor() const { return m_read; }
    char* writeCursor() const { return m_write; }
    uint32_t capacity() const { return m_capacity; }
    uint32_t unread() const { return static_cast<uint32_t>(m_write - m_read); }
    uint32_t freeSpace() const { return m_capacity - static_cast<uint32_t>(m_write - m_data); }
    void setReadCursor(char* p) { m_read = p; }

private:
    char* m_data;
    char* m_read;
    char* m_write;
    uint32_t m_capacity;
};
