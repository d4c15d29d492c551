/*
 * Wraps a File in another File whose callbacks all receive the same BufferedReader as their data
 * pointer. Reads drain the buffer and refill it from the inner file; a seek either moves inside
 * the held bytes or drops them and moves the inner file. The position is computed from the reader,
 * since after a refill the inner file stands ahead of what the caller has read. Writes take no
 * bytes and report 0.
 */
#include "swf/runtime/BufferedFile.h"

#include <cstring>
#include <new>

namespace swf {

namespace {

constexpr int kBufferSize = 4096;

struct BufferedReader {
    File* inner;
    unsigned char buffer[kBufferSize];
    int base;       // inner position of buffer[0]
    int available;  // bytes not yet consumed
    int consumed;   // offset of the next unread byte
};

BufferedReader* reader(void* data) { return static_cast<BufferedReader*>(data); }

int bufferedRead(void* destination, int count, void* data) {
    BufferedReader* r = reader(data);
    unsigned char* out = static_cast<unsigned char*>(destination);
    int total = 0;
    while (count > 0) {
        if (r->available == 0) {
            // The position is taken before the read, which moves the inner file, so that base
            // belongs to buffer[0].
            r->base = r->inner->tell();
            r->available = r->inner->read(r->buffer, kBufferSize);
            r->consumed = 0;
            // End of file or an error ends the call with the count copied so far. A negative
            // result is reset to 0 so that it cannot spoil the sums in seek and tell.
            if (r->available <= 0) {
                r->available = 0;
                return total;
            }
        }
        const int n = count < r->available ? count : r->available;
        std::memcpy(out + total, r->buffer + r->consumed, size_t(n));
        r->available -= n;
        r->consumed += n;
        count -= n;
        total += n;
    }
    return total;
}

int bufferedWrite(const void*, int, void*) { return 0; }

int bufferedSeek(int position, void* data) {
    BufferedReader* r = reader(data);
    // Consumed bytes still count as held, so a step back needs no read. With base 4096 and all
    // 4096 bytes consumed, a seek to 5000 gives consumed 904 and available 3192.
    const int held = r->available + r->consumed;
    if (held > 0 && position >= r->base && position - r->base < held) {
        r->consumed = position - r->base;
        r->available = held - r->consumed;
        return position;
    }
    r->inner->seek(position);
    r->base = r->inner->tell();
    r->available = 0;
    r->consumed = 0;
    return r->base;
}

int bufferedSeekToEnd(void* data) {
    BufferedReader* r = reader(data);
    r->inner->seekToEnd();
    r->base = r->inner->tell();
    r->available = 0;
    r->consumed = 0;
    return 0;
}

int bufferedTell(void* data) {
    BufferedReader* r = reader(data);
    return r->base + r->consumed;
}

bool bufferedGetEof(void* data) {
    BufferedReader* r = reader(data);
    // Unread bytes in the buffer mean there is more to come, even when the inner file has already
    // reached its end.
    return r->available == 0 && r->inner->getEof();
}

int bufferedClose(void* data) {
    destruct(reader(data));
    return 0;
}

}  // namespace

File* getBufferedFile(File* inner) {
    BufferedReader* r = new (malloc_internal(sizeof(BufferedReader), MemHint_None)) BufferedReader();
    r->inner = inner;
    // Nothing is buffered yet: the window starts where the inner file stands.
    r->base = inner->tell();
    r->available = 0;
    r->consumed = 0;
    return new File(r, bufferedRead, bufferedWrite, bufferedSeek, bufferedSeekToEnd, bufferedTell, bufferedGetEof,
                    bufferedClose);
}

}  // namespace swf
