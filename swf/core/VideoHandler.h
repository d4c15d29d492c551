#pragma once
// Converts video frames of three planes (luma Y and the chroma planes Cb and Cr, of
// studio range) into RGBA bitmaps for the render back end, by the BT.601 factors:
//
//   R = 1.164 (Y - 16) + 1.596 (Cr - 128)
//   G = 1.164 (Y - 16) - 0.392 (Cb - 128) - 0.813 (Cr - 128)
//   B = 1.164 (Y - 16) + 2.017 (Cb - 128)
//
// each rounded to the nearest integer and clamped to 0..255, alpha 255. The picture goes
// into the top-left corner of an image whose sides are the next powers of two (the rest
// stays transparent black), made into a bitmap through the render handler's bitmap
// creation; the bitmap's size is the picture's and its scale the share of the texture the
// picture covers. A chroma plane has the luma's size or half of it, rounded up, along
// each side. Frames larger than 4096 x 4096 are refused with a log line. Nothing in the
// player makes one.

#include <cstdint>

#include "swf/core/Memory.h"
#include "swf/core/SmartPtr.h"

namespace swf {

class BitmapInfo;
class ImageRGBA;

class VideoHandler {
public:
    SWF_PLAYER_ALLOCATED

    static constexpr int kMaxFrameSide = 4096;

    struct Plane {
        const uint8_t* data = nullptr;
        int width = 0;
        int height = 0;
        // Bytes from one row to the next.
        int pitch = 0;
    };

    VideoHandler();
    ~VideoHandler();
    VideoHandler(const VideoHandler&) = delete;
    VideoHandler& operator=(const VideoHandler&) = delete;

    // Converts a frame into a new bitmap, which replaces the last one; false (and the last
    // bitmap kept) when the planes do not make a frame or it is too large.
    bool convertFrame(const Plane& y, const Plane& cb, const Plane& cr);

    // The bitmap of the last frame converted, or null.
    BitmapInfo* getBitmap() const;
    // Its pixels (the texture's size), or null.
    const ImageRGBA* getImage() const { return m_image; }

    // One pixel: rgb receives R, G and B.
    static void toRGB(int y, int cb, int cr, uint8_t* rgb);
    // The smallest power of two not below n (n from 1 to kMaxFrameSide).
    static int nextPowerOfTwo(int n);

private:
    smart_ptr<BitmapInfo> m_bitmap;
    ImageRGBA* m_image = nullptr;
};

}  // namespace swf
