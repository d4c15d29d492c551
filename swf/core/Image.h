#pragma once
// Uncompressed images as the bitmap tags and the JPEG reader deliver them to the renderer:
// RGB (3 bytes a pixel), RGBA (4 bytes) and 8-bit alpha, rows top to bottom, each exactly
// one pitch long. The pixels are not initialised.
//
// Sizes come from movies: the pixel count is computed in 64 bits and refused above
// kMaxImagePixels, and the block is taken with the allocation that answers null instead
// of ending the process. The create functions answer null for such an image.

#include <cstdint>

#include "swf/core/Memory.h"

namespace swf {

class ImageBase {
public:
    SWF_PLAYER_ALLOCATED

    enum id_image { NONE = 0, RGB = 1, RGBA = 2, ALPHA = 3 };

    // 4096 x 4096: more than any texture the renderer can upload.
    static constexpr int64_t kMaxImagePixels = int64_t(4096) * 4096;

    virtual ~ImageBase();
    ImageBase(const ImageBase&) = delete;
    ImageBase& operator=(const ImageBase&) = delete;

    // Whether an image of that size may be made (positive sides, not too many pixels).
    static bool isAcceptableSize(int64_t width, int64_t height);

    id_image m_type;
    uint8_t* m_data = nullptr;
    int m_width;
    int m_height;
    int m_pitch;

protected:
    ImageBase(id_image type, int width, int height, int bytesPerPixel);
};

class ImageRGB : public ImageBase {
public:
    ImageRGB(int width, int height) : ImageBase(RGB, width, height, 3) {}
};

class ImageRGBA : public ImageBase {
public:
    ImageRGBA(int width, int height) : ImageBase(RGBA, width, height, 4) {}

    void set_pixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
};

class ImageAlpha : public ImageBase {
public:
    ImageAlpha(int width, int height) : ImageBase(ALPHA, width, height, 1) {}
};

// Null when the size is refused or the pixels cannot be had.
ImageRGB* createRGB(int width, int height);
ImageRGBA* createRGBA(int width, int height);
ImageAlpha* createAlpha(int width, int height);

// Row y of the image.
uint8_t* scanline(ImageBase* image, int y);

// A zeroed block of `size` bytes for the pixels of a bitmap tag as they are inflated; null,
// logged with the bitmap's id, when it cannot be had. Freed with free_internal.
uint8_t* takePixelBuffer(int64_t size, int bitmapId);

}  // namespace swf
