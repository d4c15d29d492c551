/*
 * Turns planar video frames into a bitmap, one frame per call. convertFrame checks the planes,
 * gets an image with power-of-two sides, fills it pixel by pixel through toRGB and then creates a
 * new bitmap from it. The image is kept between frames and replaced only when the texture size
 * changes, while the bitmap is made anew for each frame.
 */
#include "swf/core/VideoHandler.h"

#include <cstring>

#include "swf/core/Image.h"
#include "swf/core/Log.h"
#include "swf/runtime/BitmapInfo.h"
#include "swf/runtime/BitmapInfoFactory.h"

namespace swf {

namespace {

// The factors in thousandths: the sums below are the formula's exact value times 1000.
constexpr int kLuma = 1164;
constexpr int kCrToR = 1596;
constexpr int kCbToG = 392;
constexpr int kCrToG = 813;
constexpr int kCbToB = 2017;

// Adding 500 before the division rounds to nearest; negative sums return early. Y 235 with neutral
// chroma gives 1164 * 219 = 254916, which becomes 255.
uint8_t RoundClamped(int thousandths) {
    if (thousandths <= 0) return 0;
    int value = (thousandths + 500) / 1000;
    return static_cast<uint8_t>(value > 255 ? 255 : value);
}

// Checks only the description of the plane; the caller must supply pitch bytes for each row but
// the last, which needs at least width.
bool ValidPlane(const VideoHandler::Plane& plane) {
    return plane.data && plane.width >= 1 && plane.height >= 1 && plane.pitch >= plane.width;
}

// How a chroma side relates to the luma side: 0 the same, 1 half of it (rounded up), -1
// neither.
int ChromaShift(int luma, int chroma) {
    // Equality is tested first, so a luma side of 1 with a chroma side of 1 counts as full size.
    if (chroma == luma) return 0;
    if (chroma == (luma + 1) / 2) return 1;
    return -1;
}

}  // namespace

VideoHandler::VideoHandler() = default;

VideoHandler::~VideoHandler() {
    // The bitmap was created from the image's pointer, so it is let go before the image is
    // deleted.
    m_bitmap = nullptr;
    delete m_image;
}

BitmapInfo* VideoHandler::getBitmap() const { return m_bitmap.get_ptr(); }

void VideoHandler::toRGB(int y, int cb, int cr, uint8_t* rgb) {
    int luma = kLuma * (y - 16);
    cb -= 128;
    cr -= 128;
    rgb[0] = RoundClamped(luma + kCrToR * cr);
    rgb[1] = RoundClamped(luma - kCbToG * cb - kCrToG * cr);
    rgb[2] = RoundClamped(luma + kCbToB * cb);
}

// The doubling would overflow for n above 2^30; convertFrame refuses large frames before it calls
// this.
int VideoHandler::nextPowerOfTwo(int n) {
    int side = 1;
    while (side < n) side <<= 1;
    return side;
}

bool VideoHandler::convertFrame(const Plane& y, const Plane& cb, const Plane& cr) {
    if (y.width > kMaxFrameSide || y.height > kMaxFrameSide) {
        logError("VideoHandler: a frame of %d x %d is larger than %d x %d; refused\n", y.width, y.height,
                 kMaxFrameSide, kMaxFrameSide);
        return false;
    }
    if (!ValidPlane(y) || !ValidPlane(cb) || !ValidPlane(cr) || cb.width != cr.width || cb.height != cr.height) {
        logError("VideoHandler: the planes of a frame do not fit together; refused\n");
        return false;
    }
    int shiftX = ChromaShift(y.width, cb.width);
    int shiftY = ChromaShift(y.height, cb.height);
    if (shiftX < 0 || shiftY < 0) {
        logError("VideoHandler: chroma planes of %d x %d do not fit a frame of %d x %d; refused\n", cb.width,
                 cb.height, y.width, y.height);
        return false;
    }

    int textureWidth = nextPowerOfTwo(y.width);
    int textureHeight = nextPowerOfTwo(y.height);
    if (!m_image || m_image->m_width != textureWidth || m_image->m_height != textureHeight) {
        // The new image is created before the old one is given up, so a failure here leaves the
        // last picture in place.
        ImageRGBA* image = createRGBA(textureWidth, textureHeight);
        if (!image) return false;
        m_bitmap = nullptr;
        delete m_image;
        m_image = image;
    }
    // A reused image may hold a larger earlier picture, whose pixels would otherwise show outside
    // the new one.
    std::memset(m_image->m_data, 0, static_cast<size_t>(m_image->m_pitch) * m_image->m_height);
    for (int row = 0; row < y.height; ++row) {
        const uint8_t* luma = y.data + static_cast<size_t>(row) * y.pitch;
        // With half-size chroma, rows 0 and 1 share chroma row 0. A height of 5 has 3 chroma rows,
        // and its last row, 4, reads row 2.
        const uint8_t* blue = cb.data + static_cast<size_t>(row >> shiftY) * cb.pitch;
        const uint8_t* red = cr.data + static_cast<size_t>(row >> shiftY) * cr.pitch;
        uint8_t* out = scanline(m_image, row);
        for (int x = 0; x < y.width; ++x, out += 4) {
            toRGB(luma[x], blue[x >> shiftX], red[x >> shiftX], out);
            out[3] = 255;
        }
    }

    BitmapInfo::Params params;
    params.m_kind = BitmapInfo::KIND_RGBA;
    params.m_width = y.width;
    params.m_height = y.height;
    params.m_image = m_image;
    params.m_name = "video";
    m_bitmap = render::createBitmapInfo(params);
    if (m_bitmap) {
        // A 640 x 360 picture lies in a 1024 x 512 texture, so the scale is 0.625 by 0.703125.
        m_bitmap->setScale(static_cast<float>(y.width) / textureWidth, static_cast<float>(y.height) / textureHeight);
    }
    return true;
}

}  // namespace swf
