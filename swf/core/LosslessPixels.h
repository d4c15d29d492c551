#pragma once
// The pixels of a DefineBitsLossless or DefineBitsLossless2 tag, kept as the tag gives them
// (a zlib stream) and decoded when the bitmap first needs them: format 3 (a colour table of
// RGB or RGBA entries and rows of indices), format 4 (15-bit colours) and format 5 (32-bit
// pixels: the first byte ignored, or premultiplied alpha first with the second tag).

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/runtime/PixelSource.h"

namespace swf {

class File;

class LosslessPixels : public PixelSource {
public:
    enum Format { COLOR_MAPPED = 3, RGB15 = 4, RGB24 = 5 };

    // `colors` is the colour table's size (format 3 only). An unknown format decodes as
    // transparent black.
    LosslessPixels(int id, int format, int width, int height, bool withAlpha, int colors);

    // Keeps up to `length` bytes of the zlib stream from the file's position (what the
    // file has of them).
    void readStream(File* file, int length);
    // An ImageRGBA with alpha, an ImageRGB without.
    ImageBase* decode() const override;

private:
    int m_id;
    int m_format;
    int m_width;
    int m_height;
    bool m_withAlpha;
    int m_colors;
    array<uint8_t> m_stream;
};

}  // namespace swf
