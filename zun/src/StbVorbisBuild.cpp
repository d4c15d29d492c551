// Compiles stb_vorbis into the engine. Its file handle is our stream cursor: the five
// stdio calls it makes go to the adapter functions below, and its allocations go to
// ZunAlloc/ZunFree. Opening by file name is not available (nothing in the engine opens a
// path behind the file system's back).

#include <alloca.h>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zun/src/FileIOHooks.h"
#include "zun/src/SAllocator.h"
#include "zun/src/StbVorbisFile.h"
#include "zun/src/StreamCursorInterface.h"
#include "zun/src/ZunAlloc.h"

namespace {

using zun::StreamCursorInterface;

int StbCursorGetc(StreamCursorInterface* cursor) {
    if (!cursor) return -1;
    unsigned char byte = 0;
    if (cursor->Read(&byte, 1) != 1) return -1;
    return byte;
}

size_t StbCursorRead(void* dst, size_t size, size_t count, StreamCursorInterface* cursor) {
    if (!cursor || size == 0) return 0;
    size_t bytes = size * count;
    if (bytes > static_cast<size_t>(INT_MAX)) return 0;
    int got = cursor->Read(static_cast<unsigned char*>(dst), static_cast<int>(bytes));
    return got > 0 ? static_cast<size_t>(got) / size : 0;
}

long StbCursorTell(StreamCursorInterface* cursor) { return cursor ? cursor->Tell() : -1; }

// The cursor counts offsets from the end backwards; the library means forwards.
int StbCursorSeek(StreamCursorInterface* cursor, long offset, int origin) {
    if (!cursor) return -1;
    if (offset > INT_MAX || offset < -static_cast<long>(INT_MAX)) return -1;
    int cursorOrigin = zun::ZUN_SEEK_BEGIN;
    int cursorOffset = static_cast<int>(offset);
    if (origin == SEEK_CUR) cursorOrigin = zun::ZUN_SEEK_CURRENT;
    if (origin == SEEK_END) {
        cursorOrigin = zun::ZUN_SEEK_END;
        cursorOffset = -cursorOffset;
    }
    return cursor->Seek(cursorOffset, cursorOrigin) == 0 ? 0 : -1;
}

// The stream cursor stays with its owner.
int StbCursorClose(StreamCursorInterface*) { return 0; }

StreamCursorInterface* StbCursorOpen(const char*, const char*) { return nullptr; }

// While a stream is being opened, every allocation the library makes is noted: when it
// gives up on a corrupt header it leaves some of them behind (temporary code length
// tables), and those are freed after it returns.
thread_local zun::ZunVector<void*>* t_openAllocations = nullptr;

// The library sizes its allocations with ints read from the stream; a corrupt count
// turns negative and arrives here as an enormous size, which is refused.
void* StbAlloc(size_t size) {
    if (size > static_cast<size_t>(INT_MAX)) return nullptr;
    void* memory = zun::ZunAlloc(size);
    if (memory && t_openAllocations) t_openAllocations->push_back(memory);
    return memory;
}

void StbFree(void* memory) {
    if (memory && t_openAllocations) {
        zun::ZunVector<void*>& open = *t_openAllocations;
        for (size_t i = 0; i < open.size(); ++i) {
            if (open[i] != memory) continue;
            open[i] = open.back();
            open.pop_back();
            break;
        }
    }
    zun::ZunFree(memory);
}

}  // namespace

#define FILE zun::StreamCursorInterface
#define fgetc StbCursorGetc
#define fread StbCursorRead
#define ftell StbCursorTell
#define fseek StbCursorSeek
#define fclose StbCursorClose
#define fopen StbCursorOpen
#define malloc(size) StbAlloc(size)
#define free(pointer) StbFree(pointer)

#pragma GCC visibility push(hidden)
#include <stb/stb_vorbis.h>
#pragma GCC visibility pop

stb_vorbis* zun::StbVorbisOpen(StreamCursorInterface* stream, int* error) {
    ZunVector<void*> allocations;
    t_openAllocations = &allocations;
    stb_vorbis* handle = stb_vorbis_open_file(stream, 0, error, nullptr);
    t_openAllocations = nullptr;
    if (!handle) {
        for (void* memory : allocations) ZunFree(memory);
    }
    return handle;
}
