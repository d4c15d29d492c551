#pragma once
// The player's ways to make a bitmap for the render back end: each fills a parameter
// record and hands it to the library's render handler; without one the result is a
// DummyBitmapInfo. The result is new (reference count 0): the caller takes the first
// reference.

#include <cstdint>

#include "swf/runtime/BitmapInfo.h"

namespace swf {

class BitmapInfo;
class ImageRGB;
class ImageRGBA;
class MemBuf;
class PixelSource;

namespace render {

// A bitmap of any kind from its record.
BitmapInfo* createBitmapInfo(const BitmapInfo::Params& params);

// A placeholder of the given nominal size: an 8 x 8 alpha block whose first texel is
// opaque.
BitmapInfo* createBitmapInfoEmpty(int width, int height);
// An alpha bitmap of the caller's width x height bytes (a glyph image); the name is not
// kept.
BitmapInfo* createBitmapInfoAlpha(int width, int height, uint8_t* data, const char* name);
// The images stay the caller's.
BitmapInfo* createBitmapInfoRGB(ImageRGB* image, const char* name);
BitmapInfo* createBitmapInfoRGBA(ImageRGBA* image, const char* name);
// An RGB or RGBA bitmap (the kind) of that size whose pixels the source decodes when they
// are first needed.
BitmapInfo* createBitmapInfoDeferred(int kind, int width, int height, PixelSource* source, const char* name);
// Pixels in the host's own format; the bitmap takes the buffer (allocated with
// malloc_internal and placement new), which is freed when there is no back end.
BitmapInfo* createBitmapInfoNative(int width, int height, MemBuf* data, const char* name);

}  // namespace render
}  // namespace swf
