/*
 * Allocates pixel blocks for the three image formats and gives access to their rows. The create
 * functions check the size, build the object and then test its pixel pointer, since a constructor
 * cannot answer null. An image frees its own block; one from takePixelBuffer belongs to the
 * caller.
 */
#include "swf/core/Image.h"

#include <climits>
#include <cstring>

#include "swf/core/Log.h"

namespace swf {

namespace {

template <class T>
T* create(int width, int height) {
    if (!ImageBase::isAcceptableSize(width, height)) return nullptr;
    T* image = new T(width, height);
    if (image->m_data) return image;
    delete image;
    return nullptr;
}

}  // namespace

ImageBase::ImageBase(id_image type, int width, int height, int bytesPerPixel)
    : m_type(type), m_width(width), m_height(height), m_pitch(width * bytesPerPixel) {
    // A refused size or a failed allocation leaves m_data null, which create turns into a null
    // image.
    if (isAcceptableSize(width, height))
        m_data = static_cast<uint8_t*>(try_malloc_internal(size_t(m_pitch) * size_t(height)));
}

ImageBase::~ImageBase() { free_internal(m_data, 0); }

bool ImageBase::isAcceptableSize(int64_t width, int64_t height) {
    // Each side is bounded before the multiplication, so the product cannot overflow 64 bits: 4096
    // x 4096 just passes, 4097 x 4096 is refused.
    return width > 0 && height > 0 && width <= kMaxImagePixels && height <= kMaxImagePixels &&
           width * height <= kMaxImagePixels;
}

void ImageRGBA::set_pixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (!m_data || x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    // In an image 10 pixels wide the pitch is 40, so pixel (3, 2) starts at byte 2 * 40 + 3 * 4 =
    // 92.
    uint8_t* p = m_data + size_t(y) * size_t(m_pitch) + size_t(x) * 4;
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

ImageRGB* createRGB(int width, int height) { return create<ImageRGB>(width, height); }

ImageRGBA* createRGBA(int width, int height) { return create<ImageRGBA>(width, height); }

ImageAlpha* createAlpha(int width, int height) { return create<ImageAlpha>(width, height); }

uint8_t* scanline(ImageBase* image, int y) { return image->m_data + size_t(y) * size_t(image->m_pitch); }

uint8_t* takePixelBuffer(int64_t size, int bitmapId) {
    uint8_t* block = size > 0 && size <= INT32_MAX ? static_cast<uint8_t*>(try_malloc_internal(size_t(size))) : nullptr;
    if (!block) {
        logError("error: bitmap %d: no memory for %lld bytes of pixels\n", bitmapId, static_cast<long long>(size));
        return nullptr;
    }
    std::memset(block, 0, size_t(size));
    return block;
}

}  // namespace swf
