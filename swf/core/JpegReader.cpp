/*
 * Turns decoder rows into complete images. The RGB readers share decodeRGB, which has each row
 * written straight into the image; readSwfJpeg3 needs a row buffer because it widens three bytes
 * to four. A size or row failure gives null, not a partly filled image. Functions that create a
 * decoder delete it, while readSwfJpeg2WithTables leaves that to its caller.
 */
#include "swf/core/JpegReader.h"

#include "swf/core/Image.h"
#include "swf/core/JpegInput.h"
#include "swf/runtime/File.h"

namespace swf {

namespace {

// The started image of the decoder, row by row; the decoder is finished either way.
ImageRGB* decodeRGB(jpeg::input* decoder) {
    ImageRGB* image = createRGB(decoder->getWidth(), decoder->getHeight());
    if (!image) {
        decoder->finish_image();
        return nullptr;
    }
    for (int y = 0; y < image->m_height; ++y) {
        // On failure read_scanline has already reset the decoder, so finish_image is not needed
        // here.
        if (decoder->read_scanline(scanline(image, y))) continue;
        delete image;
        return nullptr;
    }
    decoder->finish_image();
    return image;
}

}  // namespace

ImageRGB* readJpeg(File* in, int end) {
    jpeg::input* decoder = jpeg::input::create(in, end);
    if (!decoder) return nullptr;
    ImageRGB* image = decodeRGB(decoder);
    delete decoder;
    return image;
}

ImageRGB* readJpeg(const char* path) {
    File file(path, "rb");
    if (file.getError()) return nullptr;
    return readJpeg(&file);
}

ImageRGB* readSwfJpeg2WithTables(jpeg::input* decoder) {
    if (!decoder || !decoder->start_image()) return nullptr;
    return decodeRGB(decoder);
}

// The first segment may be tables alone or the image's own header; start_image handles both cases.
ImageRGB* readSwfJpeg2(File* in, int end) {
    jpeg::input* decoder = jpeg::input::create_swf_jpeg2_header_only(in, end);
    if (!decoder) return nullptr;
    ImageRGB* image = readSwfJpeg2WithTables(decoder);
    delete decoder;
    return image;
}

ImageRGBA* readSwfJpeg3(File* in, int end) {
    jpeg::input* decoder = jpeg::input::create_swf_jpeg2_header_only(in, end);
    if (!decoder) return nullptr;
    ImageRGBA* image = nullptr;
    uint8_t* row = nullptr;
    if (decoder->start_image()) {
        image = createRGBA(decoder->getWidth(), decoder->getHeight());
        row = image ? static_cast<uint8_t*>(try_malloc_internal(size_t(image->m_width) * 3)) : nullptr;
    }
    for (int y = 0; image && row && y < image->m_height; ++y) {
        if (!decoder->read_scanline(row)) {
            delete image;
            image = nullptr;
            break;
        }
        uint8_t* out = scanline(image, y);
        // Pixel 2 moves from row bytes 6 to 8 into output bytes 8 to 10, and byte 11 gets alpha
        // 255.
        for (int x = 0; x < image->m_width; ++x) {
            out[4 * x] = row[3 * x];
            out[4 * x + 1] = row[3 * x + 1];
            out[4 * x + 2] = row[3 * x + 2];
            out[4 * x + 3] = 255;
        }
    }
    // Without a row buffer the loop never ran, so the image holds uninitialised pixels and must be
    // dropped.
    if (image && !row) {
        delete image;
        image = nullptr;
    }
    free_internal(row, 0);
    decoder->finish_image();
    delete decoder;
    return image;
}

}  // namespace swf
