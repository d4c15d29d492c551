/*
 * Bridges FreeType's stream and memory callbacks to the player's files and allocator. Opening a
 * face allocates and zeroes a stream record, fills it over a host file and hands it to FreeType,
 * which then calls the read callback as it needs data and the close callback at the end. The file
 * pointer travels in the stream's descriptor, so the callbacks need no other state.
 */
#include "swf/runtime/FreeTypeFile.h"

#include <climits>
#include <cstring>

#include FT_MODULE_H

#include "swf/core/Memory.h"
#include "swf/runtime/File.h"

namespace swf {

namespace {

constexpr FT_Error kCannotOpenResource = 0x01;
constexpr FT_Error kCannotOpenStream = 0x51;
constexpr FT_Error kOutOfMemory = 0x40;

File* fileOf(FT_Stream stream) { return static_cast<File*>(stream->descriptor.pointer); }

// A font larger than a File can address is no font of ours.
int filePosition(unsigned long offset) { return offset > unsigned(INT_MAX) ? INT_MAX : static_cast<int>(offset); }

// FreeType passes a signed size; zero or less gives null instead of turning into a huge size_t.
void* hostAlloc(FT_Memory, long size) { return size > 0 ? try_malloc_internal(size_t(size)) : nullptr; }

void hostFree(FT_Memory, void* block) { free_internal(block, 0); }

// A new size of zero or less returns null without freeing the block; a null block is a plain
// allocation.
void* hostRealloc(FT_Memory, long currentSize, long newSize, void* block) {
    if (newSize <= 0) return nullptr;
    if (!block) return try_malloc_internal(size_t(newSize));
    return try_realloc_internal(block, size_t(newSize), currentSize > 0 ? size_t(currentSize) : 0);
}

// The close of a stream record that openHostFontFace made: the record goes too.
void closeOwnedStream(FT_Stream stream) {
    // The file closes first, since its pointer is read from the record freed next.
    ft_ansi_stream_close_host_file(stream);
    free_internal(stream, sizeof(FT_StreamRec));
}

}  // namespace

File* ft_open_host_file(const char* path, const char* mode) { return new File(path, mode); }

unsigned long ft_get_size_host_file(File* file) {
    if (!file || !file->getData()) return 0;
    const int position = file->tell();
    file->seekToEnd();
    const int size = file->tell();
    file->seek(position);
    return size > 0 ? static_cast<unsigned long>(size) : 0;
}

void ft_close_host_file(File* file) { delete file; }

unsigned long ft_ansi_stream_io_host_file(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                                          unsigned long count) {
    File* file = fileOf(stream);
    // Count 0 is FreeType's seek request, where nonzero means failure: with size 100, offset 101
    // gives 1, while offset 100 goes on and gives 0.
    if (!count && offset > stream->size) return 1;
    if (!file) return 0;
    // Consecutive reads skip the seek, which holds only while stream->pos and the file's own
    // position agree.
    if (stream->pos != offset) file->seek(filePosition(offset));
    if (!buffer || !count) return 0;
    const int want = count > unsigned(INT_MAX) ? INT_MAX : static_cast<int>(count);
    const int got = file->read(buffer, want);
    return got > 0 ? static_cast<unsigned long>(got) : 0;
}

void ft_ansi_stream_close_host_file(FT_Stream stream) {
    ft_close_host_file(fileOf(stream));
    stream->descriptor.pointer = nullptr;
    stream->size = 0;
    stream->base = nullptr;
}

FT_Error openHostFileStream(FT_Stream stream, const char* path) {
    if (!stream) return kCannotOpenResource;
    File* file = ft_open_host_file(path, "rb");
    if (!file) return kCannotOpenResource;
    const unsigned long size = ft_get_size_host_file(file);
    if (size == 0) {
        ft_close_host_file(file);
        return kCannotOpenStream;
    }
    stream->descriptor.pointer = file;
    // Borrowed, not copied: it is valid only as long as the caller's string.
    stream->pathname.pointer = const_cast<char*>(path);
    stream->size = size;
    stream->pos = 0;
    stream->base = nullptr;
    stream->read = &ft_ansi_stream_io_host_file;
    stream->close = &ft_ansi_stream_close_host_file;
    return 0;
}

FT_Error openHostFontFace(FT_Library library, const char* path, FT_Long faceIndex, FT_Face* face) {
    if (face) *face = nullptr;
    if (!library || !face) return kCannotOpenResource;
    FT_Stream stream = static_cast<FT_Stream>(try_malloc_internal(sizeof(FT_StreamRec)));
    if (!stream) return kOutOfMemory;
    // Zeroed because openHostFileStream sets only some of the fields that FreeType reads.
    std::memset(stream, 0, sizeof(FT_StreamRec));
    const FT_Error opened = openHostFileStream(stream, path);
    if (opened) {
        // A failed open has left no file, so only the record is freed.
        free_internal(stream, sizeof(FT_StreamRec));
        return opened;
    }
    // The path is not needed past the open.
    stream->pathname.pointer = nullptr;
    // Replaces the callback just set, which closes the file but would leak this heap record.
    stream->close = &closeOwnedStream;
    FT_Open_Args args;
    std::memset(&args, 0, sizeof args);
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    // FreeType closes an external stream with the face, and when the open fails.
    return FT_Open_Face(library, &args, faceIndex, face);
}

FT_Memory getHostFreeTypeMemory() {
    // Static because a library keeps this pointer for its whole life.
    static FT_MemoryRec_ s_memory = {nullptr, &hostAlloc, &hostFree, &hostRealloc};
    return &s_memory;
}

FT_Error newHostFreeTypeLibrary(FT_Library* library) {
    if (!library) return kCannotOpenResource;
    const FT_Error error = FT_New_Library(getHostFreeTypeMemory(), library);
    if (error) return error;
    // FT_New_Library registers no font drivers by itself; without this step no face could open.
    FT_Add_Default_Modules(*library);
    return 0;
}

}  // namespace swf
