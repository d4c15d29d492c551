#pragma once
// A player File over bytes held in memory, for tests that read SWF data made with the
// test writers. It counts the calls that reach it, so tests can see what a wrapper
// (the read buffer, the inflater) asks of its source.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "swf/runtime/File.h"

namespace swftest {

class MemoryFile {
public:
    explicit MemoryFile(std::vector<uint8_t> bytes)
        : m_bytes(std::move(bytes)),
          m_file(new swf::File(this, read, nullptr, seek, seekToEnd, tell, getEof, nullptr)) {}
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    swf::File* get() { return m_file.get(); }
    int position() const { return m_position; }
    int reads() const { return m_reads; }
    int seeks() const { return m_seeks; }

private:
    static MemoryFile* self(void* data) { return static_cast<MemoryFile*>(data); }

    static int read(void* destination, int count, void* data) {
        MemoryFile* f = self(data);
        ++f->m_reads;
        const int left = static_cast<int>(f->m_bytes.size()) - f->m_position;
        const int n = std::max(0, std::min(count, left));
        if (n > 0) std::memcpy(destination, f->m_bytes.data() + f->m_position, size_t(n));
        f->m_position += n;
        f->m_eof = n < count;
        return n;
    }
    static int seek(int position, void* data) {
        MemoryFile* f = self(data);
        ++f->m_seeks;
        f->m_position = std::max(0, position);
        f->m_eof = false;
        return 0;
    }
    static int seekToEnd(void* data) {
        MemoryFile* f = self(data);
        f->m_position = static_cast<int>(f->m_bytes.size());
        return 0;
    }
    static int tell(void* data) { return self(data)->m_position; }
    static bool getEof(void* data) { return self(data)->m_eof; }

    std::vector<uint8_t> m_bytes;
    std::unique_ptr<swf::File> m_file;
    int m_position = 0;
    int m_reads = 0;
    int m_seeks = 0;
    bool m_eof = false;
};

}  // namespace swftest
