/*
 * Compresses and decompresses memory blocks through the low-level bzip2 calls, moving the stream's
 * input and output pointers by hand. compress() runs one stream from start to finish in a single
 * call, while Reader keeps its stream between calls, so open() must succeed before read() delivers
 * anything. Reader does not copy its input, which must therefore outlive the reading.
 */
#include "Classes/Bzip2Stream.h"

#include <algorithm>
#include <climits>

namespace bzip2 {

namespace {

constexpr int kBlockSize = 9;  // x 100 kB
constexpr size_t kOutputStep = 64 * 1024;
// bzip2 counts in unsigned int; larger buffers go in parts.
constexpr size_t kMaxPart = 1u << 30;

std::string codeMessage(const char* step, int code) { return std::string(step) + ", bz2err = " + std::to_string(code); }

}  // namespace

bool compress(const uint8_t* data, size_t size, std::vector<uint8_t>& out, std::string& failure) {
    bz_stream stream = {};
    int rc = BZ2_bzCompressInit(&stream, kBlockSize, 0, 0);
    if (rc != BZ_OK) {
        failure = codeMessage("BZ2_bzWriteOpen", rc);
        return false;
    }
    size_t fed = 0;
    size_t written = out.size();
    // A first guess of a quarter of the input plus one step: 1,000,000 bytes reserve 250,000 +
    // 65,536. The loop grows it when full and the final resize trims it.
    out.resize(written + std::min<size_t>(size / 4, kMaxPart) + kOutputStep);
    for (;;) {
        if (stream.avail_in == 0 && fed < size) {
            size_t part = std::min(size - fed, kMaxPart);
            stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(data + fed));
            stream.avail_in = static_cast<unsigned>(part);
            fed += part;
        }
        if (written == out.size()) out.resize(out.size() + std::max(out.size() / 2, kOutputStep));
        size_t room = std::min(out.size() - written, kMaxPart);
        // Set again on each pass, since a resize may have moved the buffer.
        stream.next_out = reinterpret_cast<char*>(out.data() + written);
        stream.avail_out = static_cast<unsigned>(room);
        // The last part goes in with BZ_FINISH at once, because fed already counts it. From then
        // on no input is added, as bzip2 requires, and the call repeats until BZ_STREAM_END. Empty
        // input starts with BZ_FINISH and still gives a valid stream.
        rc = BZ2_bzCompress(&stream, fed < size ? BZ_RUN : BZ_FINISH);
        written += room - stream.avail_out;
        if (rc == BZ_STREAM_END) break;
        if (rc != BZ_RUN_OK && rc != BZ_FINISH_OK) {
            BZ2_bzCompressEnd(&stream);
            out.resize(written);
            failure = codeMessage("BZ2_bzWrite", rc);
            return false;
        }
    }
    out.resize(written);
    rc = BZ2_bzCompressEnd(&stream);
    if (rc != BZ_OK) {
        failure = codeMessage("BZ2_bzWriteClose", rc);
        return false;
    }
    return true;
}

Reader::~Reader() {
    if (m_open) BZ2_bzDecompressEnd(&m_stream);
}

int Reader::open(const uint8_t* data, size_t size) {
    // The whole input is handed over once, so its size must fit the unsigned avail_in.
    if (size > UINT_MAX) return BZ_PARAM_ERROR;
    int rc = BZ2_bzDecompressInit(&m_stream, 0, 0);
    if (rc != BZ_OK) return rc;
    m_open = true;
    m_stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(data));
    m_stream.avail_in = static_cast<unsigned>(size);
    return BZ_OK;
}

size_t Reader::read(uint8_t* out, size_t count) {
    size_t done = 0;
    while (done < count && m_open && !m_ended && !m_failed) {
        size_t room = std::min(count - done, kMaxPart);
        unsigned inBefore = m_stream.avail_in;
        m_stream.next_out = reinterpret_cast<char*>(out + done);
        m_stream.avail_out = static_cast<unsigned>(room);
        int rc = BZ2_bzDecompress(&m_stream);
        size_t produced = room - m_stream.avail_out;
        done += produced;
        // The end marker is tested first, so a stream that uses up its input exactly is no
        // failure. A read that just fills its buffer may stop before the marker is seen, leaving
        // damage after that point to the next read.
        if (rc == BZ_STREAM_END) {
            m_ended = true;
        } else if (rc != BZ_OK) {
            m_failed = true;
        } else if (m_stream.avail_out > 0 && m_stream.avail_in == 0) {
            m_failed = true;  // the block ends inside the stream
        } else if (produced == 0 && m_stream.avail_in == inBefore) {
            m_failed = true;  // no progress either way
        }
    }
    return done;
}

}  // namespace bzip2
