/*
 * Presents a zlib stream as a File by inflating it on demand. Reads and seeks both go through
 * inflateInto, which refills a 4096-byte input buffer from the source file and advances the
 * logical position. Seeking forward inflates and discards, and seeking backward restarts from the
 * first compressed byte, so it costs as much as reading up to the target again. The source file
 * must stay open and must not be moved by others while the inflater is in use.
 */
#include "swf/core/ZlibAdapter.h"

#include <cstring>
#include <new>
#include <zlib.h>

namespace swf {
namespace zlib_adapter {

namespace {

constexpr int kBlockSize = 4096;

struct inflater_impl {
    File* in;
    z_stream zstream;
    int initialStreamPos;  // where the compressed data starts in `in`
    int logicalPosition;   // inflated bytes delivered so far
    bool atEof;
    unsigned char buffer[kBlockSize];
    bool error;
};

inflater_impl* impl(void* data) { return static_cast<inflater_impl*>(data); }

// Inflates up to count bytes and returns how many were delivered. It stops when the output is
// full, the stream ends, the input runs out or zlib reports an error.
int inflateInto(inflater_impl* z, void* destination, int count) {
    z->zstream.next_out = static_cast<Bytef*>(destination);
    z->zstream.avail_out = static_cast<uInt>(count);
    for (;;) {
        if (z->zstream.avail_in == 0) {
            const int got = z->in->read(z->buffer, kBlockSize);
            // Input that runs out before the stream's end sets neither atEof nor error; the caller
            // just gets fewer bytes.
            if (got <= 0) break;
            z->zstream.next_in = z->buffer;
            z->zstream.avail_in = static_cast<uInt>(got);
        }
        const int status = inflate(&z->zstream, Z_SYNC_FLUSH);
        if (status == Z_STREAM_END) {
            z->atEof = true;
            break;
        }
        if (status != Z_OK) {
            z->error = true;
            break;
        }
        if (z->zstream.avail_out == 0) break;
    }
    // avail_out is the room left over: a count of 100 with 30 left means 70 delivered.
    const int delivered = count - static_cast<int>(z->zstream.avail_out);
    z->logicalPosition += delivered;
    return delivered;
}

int inflate_read(void* destination, int count, void* data) {
    inflater_impl* z = impl(data);
    // A zero count must not reach inflate, which can answer Z_BUF_ERROR without output room, and
    // the loop would record that as a lasting error.
    if (z->error || count <= 0) return 0;
    return inflateInto(z, destination, count);
}

int inflate_write(const void*, int, void*) { return 0; }

int inflate_seek(int position, void* data) {
    inflater_impl* z = impl(data);
    if (z->error) return z->logicalPosition;

    if (position < z->logicalPosition) {
        // Rewind: start inflating again from the beginning of the compressed data.
        z->error = false;
        z->atEof = false;
        if (inflateReset(&z->zstream) != Z_OK) {
            z->error = true;
            return z->logicalPosition;
        }
        // The buffered input belongs to a later place in the source, so it is dropped before the
        // source is moved back.
        z->zstream.next_in = nullptr;
        z->zstream.avail_in = 0;
        z->zstream.next_out = nullptr;
        z->zstream.avail_out = 0;
        z->in->seek(z->initialStreamPos);
        z->logicalPosition = 0;
    }

    unsigned char scratch[kBlockSize];
    while (z->logicalPosition < position) {
        // Going from 1000 to 10000 takes steps of 4096, 4096 and 808 bytes.
        const int wanted = position - z->logicalPosition < kBlockSize ? position - z->logicalPosition : kBlockSize;
        const int got = inflateInto(z, scratch, wanted);
        // If the data ends before the target, the position returned is the one actually reached.
        if (z->error || got == 0) break;
    }
    return z->logicalPosition;
}

int inflate_seek_to_end(void* data) {
    inflater_impl* z = impl(data);
    if (z->error) return z->logicalPosition;
    unsigned char scratch[kBlockSize];
    for (;;) {
        const int got = inflateInto(z, scratch, kBlockSize);
        if (z->error || got == 0) break;
    }
    return z->logicalPosition;
}

int inflate_tell(void* data) { return impl(data)->logicalPosition; }

bool inflate_get_eof(void* data) { return impl(data)->atEof; }

int inflate_close(void* data) {
    inflater_impl* z = impl(data);
    // Give back the input read ahead but not consumed, so that `in` stands right
    // after the compressed data.
    if (z->zstream.avail_in > 0) z->in->seek(z->in->tell() - static_cast<int>(z->zstream.avail_in));
    // zlib's state hangs off the z_stream inside z, so it has to be freed before z is.
    const int status = inflateEnd(&z->zstream);
    destruct(z);
    return status == Z_OK ? FILE_OK : FILE_CLOSE_ERROR;
}

}  // namespace

File* make_inflater(File* in) {
    inflater_impl* z = new (malloc_internal(sizeof(inflater_impl), MemHint_None)) inflater_impl();
    z->in = in;
    // Null allocator fields make zlib use its default allocation functions.
    std::memset(&z->zstream, 0, sizeof z->zstream);
    // Rewinding returns here, so the stream need not start at the beginning of the source.
    z->initialStreamPos = in->tell();
    z->logicalPosition = 0;
    z->atEof = false;
    // A failed setup still returns a File; its reads give 0.
    z->error = inflateInit(&z->zstream) != Z_OK;
    return new File(z, inflate_read, inflate_write, inflate_seek, inflate_seek_to_end, inflate_tell, inflate_get_eof,
                    inflate_close);
}

}  // namespace zlib_adapter
}  // namespace swf
