#pragma once
// The raster operations of the filters, applied in software (the device-font glyph atlas
// blurs glyph images with them): a separable Gaussian blur over one-byte or four-byte
// rasters, a copy, a clear. Blur radii are limited to 128 pixels, the size of the kernel.

#include <cstdint>

#include "swf/render/Effect.h"

namespace swf {

class FilterEngine {
public:
    static constexpr int kMaxBlurRadius = 128;

    // A rectangle of pixels inside a buffer: x is the byte offset of the first pixel in a
    // row, y the first row, pitch the bytes from one row to the next.
    struct Raster {
        uint8_t* data = nullptr;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        int pitch = 0;
        int bytesPerPixel = 1;
    };

    struct params {
        Filter* filter = nullptr;
        Raster source;
        Raster destination;
    };

    // Applies the filter from source to destination. A blur runs its horizontal pass, then
    // its vertical one; the result is in the destination raster of `p`, which after the
    // passes may be either of the two buffers. A drop shadow copies, a glow leaves an
    // empty destination, other kinds do nothing.
    static void apply(params& p);
    // One Gaussian pass along rows (radius blur x) or columns (radius blur y), clipped at
    // the ends without renormalising. A radius below 1 copies the source.
    static void applyBlurH(params& p);
    static void applyBlurV(params& p);

    static void copy(const Raster& from, Raster& to);
    static void clear(Raster& raster);
};

// 2 x radius + 1 normalised weights (sigma = radius / 2) into kernel.
void gaussian_kernel(float* kernel, int radius);
void swap(FilterEngine::Raster* a, FilterEngine::Raster* b);

}  // namespace swf
