/*
 * Runs one zlib loop for two kinds of input. Both public functions give inflateFrom a refill
 * callback that points the stream at more input, called whenever the previous input is used up.
 * Bytes decoded before a failure still count in the returned length.
 */
#include "swf/core/InflateWrapper.h"

#include <zlib.h>

#include "swf/core/Log.h"
#include "swf/runtime/File.h"

namespace swf {

namespace {

constexpr int kInputBlock = 4096;

// Inflates into the buffer, asking `refill` for more input whenever zlib has used what it
// had; refill answers false when there is none.
template <class Refill>
int inflateFrom(Refill refill, void* out, int size) {
    if (!out || size <= 0) return 0;
    // Zeroed fields select zlib's own allocator and mean no input yet, so the loop begins with a
    // refill.
    z_stream zstream = {};
    zstream.next_out = static_cast<Bytef*>(out);
    zstream.avail_out = static_cast<uInt>(size);
    int status = inflateInit(&zstream);
    if (status != Z_OK) {
        logError("error: inflate_wrapper() inflateInit() returned %d\n", status);
        return 0;
    }
    for (;;) {
        if (zstream.avail_in == 0 && !refill(&zstream)) {
            logError("error: inflate_wrapper() ran out of data after %d of %d bytes\n",
                     size - static_cast<int>(zstream.avail_out), size);
            break;
        }
        status = inflate(&zstream, Z_SYNC_FLUSH);
        if (status == Z_STREAM_END) break;
        if (status != Z_OK) {
            logError("error: inflate_wrapper() inflate() returned %d\n", status);
            break;
        }
        // Stops before another inflate call with no room for output, which zlib would answer with
        // Z_BUF_ERROR.
        if (zstream.avail_out == 0) break;
    }
    const int produced = size - static_cast<int>(zstream.avail_out);
    status = inflateEnd(&zstream);
    if (status != Z_OK) logError("error: inflate_wrapper() inflateEnd() return %d\n", status);
    return produced;
}

}  // namespace

int inflate_wrapper(File* file, int end, void* out, int size) {
    if (!file) return 0;
    unsigned char input[kInputBlock];
    const auto refill = [&](z_stream* zstream) {
        // With end at 10000 and the file at 5000, the first block is 4096 bytes and the next 904;
        // after that want is 0 and the input has ended.
        const int left = end - file->tell();
        const int want = left < kInputBlock ? left : kInputBlock;
        const int got = want > 0 ? file->read(input, want) : 0;
        if (got <= 0) return false;
        zstream->next_in = input;
        zstream->avail_in = static_cast<uInt>(got);
        return true;
    };
    return inflateFrom(refill, out, size);
}

int inflateBytes(const uint8_t* data, int length, void* out, int size) {
    // The whole block is handed over once; a second request means the stream is incomplete.
    bool given = false;
    const auto refill = [&](z_stream* zstream) {
        if (given || !data || length <= 0) return false;
        given = true;
        zstream->next_in = const_cast<Bytef*>(data);
        zstream->avail_in = static_cast<uInt>(length);
        return true;
    };
    return inflateFrom(refill, out, size);
}

}  // namespace swf
