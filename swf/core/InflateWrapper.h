#pragma once
// Inflates a zlib stream from a player File or from memory straight into a caller buffer:
// the pixels of the lossless bitmap tags, the alpha of DefineBitsJPEG3 and compressed
// native images.

#include <cstdint>

namespace swf {

class File;

// Reads from the file's position, never at or past `end` (an absolute position), and
// stops at the end of the zlib stream, when `size` bytes were produced, when the data
// runs out and on a zlib error (each of the last two logged). Returns the bytes produced;
// the rest of the buffer is left as it was.
int inflate_wrapper(File* file, int end, void* out, int size);
// The same from `length` bytes in memory.
int inflateBytes(const uint8_t* data, int length, void* out, int size);

}  // namespace swf
