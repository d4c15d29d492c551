#pragma once
// The JPEG decoder the bitmap tags and plain JPEG files go through: the JPEG library
// reading from a player File through a 4 KB data source of ours. The source repairs the
// malformed start SWF JPEG data often has (an end-of-image marker before the start
// marker) and ends a stream that runs out with an end-of-image marker.
//
// A decoder either decodes one image (create) or holds the shared tables of a movie's
// JPEGTables tag and decodes every later DefineBits image with them
// (create_swf_jpeg2_header_only, then discard_partial_buffer and start_image per image).
//
// JPEG data is outside input: a fatal error of the library, an empty stream or an image
// larger than ImageBase allows ends that one image (logged) without leaving the
// decoder unusable; start_image and read_scanline then answer false.

#include "swf/core/Memory.h"

namespace swf {

class File;

namespace jpeg {

class input {
public:
    SWF_PLAYER_ALLOCATED

    virtual ~input();

    // Empties the source's buffer, so that the next read starts at the file's position.
    virtual void discard_partial_buffer() = 0;
    // Reads header segments up to an image header and starts decompressing it.
    virtual bool start_image() = 0;
    virtual void finish_image() = 0;
    // The started image's size.
    virtual int getHeight() const = 0;
    virtual int getWidth() const = 0;
    // One output row of width * 3 bytes.
    virtual bool read_scanline(unsigned char* row) = 0;
    // The decoder reads no byte at or past this file position (-1: to the file's end).
    virtual void setSourceEnd(int end) = 0;

    // A decoder that reads headers (skipping tables-only segments) and starts the image;
    // null when that fails.
    static input* create(File* in, int end = -1);
    // A decoder that reads one header segment and does not start decompressing; null
    // when that fails.
    static input* create_swf_jpeg2_header_only(File* in, int end = -1);
};

}  // namespace jpeg
}  // namespace swf
