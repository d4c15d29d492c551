#pragma once
// bzip2 streams in memory, as the binary patches store their blocks.

#include <bzlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bzip2 {

// Appends data to out as one bzip2 stream with 900 kB blocks and the default work
// factor. False with a message naming the failing step.
bool compress(const uint8_t* data, size_t size, std::vector<uint8_t>& out, std::string& failure);

// Reads one bzip2 stream from a block of memory; bytes after the stream's end are ignored.
class Reader {
public:
    Reader() = default;
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // BZ_OK, or the library's error code.
    int open(const uint8_t* data, size_t size);
    // Up to count bytes; fewer only at the end of the stream or after a failure.
    size_t read(uint8_t* out, size_t count);
    // The stream is damaged or ends before its end marker.
    bool failed() const { return m_failed; }

private:
    bz_stream m_stream = {};
    bool m_open = false;
    bool m_ended = false;
    bool m_failed = false;
};

}  // namespace bzip2
