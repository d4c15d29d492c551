/*
 * Fills one pixel buffer from PNG or JPEG bytes, raw pixels or drawn text, and records beside it
 * how the bytes are to be read. File input goes through the in-memory path, which picks a decoder
 * by the leading bytes. The JPEG path turns libjpeg's fatal errors into a false result by a long
 * jump, and allocation failures in the decoding and raw paths become false too. Width, height,
 * format and flags describe the buffer together, so they must change with it.
 */
#include "platform/engine/Image.h"

#include <cstdio>
#include <cstdlib>
#include <csetjmp>
#include <cstring>
#include <new>

#include <jpeglib.h>

#include "platform/engine/FileUtils.h"
#include "platform/engine/FreeTypeText.h"
#include "platform/engine/GLView.h"

namespace engine {

namespace {

// The manager must stay the first member: libjpeg hands back only a pointer to it, and onJpegError
// casts that pointer to the whole struct to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    unsigned char* row;  // plain memory: a longjmp must not skip destructors
};

// libjpeg requires error_exit not to return, so this jumps back into decodeJpeg, whose setjmp then
// yields 1 and takes the cleanup branch.
void onJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

bool decodeJpeg(const unsigned char* data, size_t size, std::vector<uint8_t>& rgba, int& width, int& height) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = onJpegError;
    error.row = nullptr;
    std::vector<uint8_t>* out = &rgba;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(error.row);
        out->clear();
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
    // Bounds the sides before any pixel memory is asked for; at the limit, 16384 x 16384 x 4 is 1
    // GiB, which still fits a 32-bit size_t.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Filling with 255 makes each pixel opaque in advance, because the copy below writes only the
    // three colour bytes and never touches alpha.
    out->assign(static_cast<size_t>(w) * h * 4, 255);
    error.row = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(w) * 3));
    // If malloc gave null the loop is skipped, and jpeg_finish_decompress then raises an error for
    // the unread lines, which ends in the failure branch above.
    while (error.row && info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {error.row};
        int y = static_cast<int>(info.output_scanline);
        jpeg_read_scanlines(&info, rows, 1);
        // Widens RGB to RGBA: with w = 2, pixel x = 1 of line y = 1 goes from row offset 3 to
        // output offset (1 * 2 + 1) * 4 = 12.
        for (int x = 0; x < w; ++x) std::memcpy(&(*out)[(static_cast<size_t>(y) * w + x) * 4], &error.row[x * 3], 3);
    }
    std::free(error.row);
    error.row = nullptr;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    width = w;
    height = h;
    return true;
}

// Runs an allocating step; running out of memory is a failed step, not an exception.
template <class Step>
bool withoutThrowing(Step step) {
    try {
        return step();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

bool Image::initWithImageData(const unsigned char* data, size_t size) {
    // The size check also covers the two signature bytes read below.
    if (!data || size < 4) return false;
    m_format = Format::RGBA;
    m_raw = false;
    m_premultiplied = false;
    if (data[0] == 0x89 && data[1] == 'P') {
        m_hasAlpha = true;
        return withoutThrowing([&] { return readPngFromMemory(data, size, m_rgba, m_width, m_height); });
    }
    if (data[0] == 0xFF && data[1] == 0xD8) {
        m_hasAlpha = false;
        return withoutThrowing([&] { return decodeJpeg(data, size, m_rgba, m_width, m_height); });
    }
    return false;
}

bool Image::initWithImageFile(const std::string& path) {
    unsigned long size = 0;
    unsigned char* data = FileUtils::getInstance()->getFileData(path.c_str(), "rb", &size);
    if (!data) return false;
    bool ok = initWithImageData(data, size);
    // The file buffer is owned here once getFileData returns it, so it is freed whether or not
    // decoding succeeded.
    delete[] data;
    return ok;
}

int Image::getBytesPerPixel() const {
    switch (m_format) {
    case Format::Alpha: return 1;
    case Format::RGB: return 3;
    default: return 4;
    }
}

bool Image::initWithRawData(const uint8_t* pixels, int width, int height, Format format, bool premultiplied) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
    const Format previous = m_format;
    // Set before the size is computed because getBytesPerPixel reads m_format: 10 by 4 pixels need
    // 120 bytes as RGB but 160 as RGBA. The old value is put back if the allocation fails.
    m_format = format;
    const size_t size = static_cast<size_t>(width) * height * getBytesPerPixel();
    const bool held = withoutThrowing([&] {
        if (pixels)
            m_rgba.assign(pixels, pixels + size);
        else
            m_rgba.assign(size, 0);
        return true;
    });
    if (!held) {
        m_format = previous;
        return false;
    }
    m_width = width;
    m_height = height;
    m_hasAlpha = format != Format::RGB;
    m_raw = true;
    m_premultiplied = premultiplied;
    return true;
}

bool Image::initWithString(const std::string& text, const FontDefinition& definition) {
    // Rendering goes into locals that are swapped in only on success, so a failed call leaves the
    // earlier picture and its fields as they were.
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    if (!FreeTypeText::render(text, definition, rgba, width, height)) return false;
    m_rgba.swap(rgba);
    m_width = width;
    m_height = height;
    m_hasAlpha = true;
    m_format = Format::RGBA;
    m_raw = false;
    m_premultiplied = false;
    return true;
}

Size Image::calculateStringSize(const std::string& text, const std::string& fontName, int fontSize, int alignCode,
                                const FontShadow& shadow, const FontStroke& stroke) {
    FontDefinition definition;
    definition.fontName = fontName;
    definition.fontSize = fontSize;
    // The low four bits choose the horizontal and the next four the vertical alignment: 49 is 16 *
    // 3 + 1, so left and vertically centred. Unlisted values fall back to centre and top.
    switch (alignCode & 0x0F) {
        case 1: definition.alignment = kTextAlignmentLeft; break;
        case 2: definition.alignment = kTextAlignmentRight; break;
        default: definition.alignment = kTextAlignmentCenter; break;
    }
    switch ((alignCode >> 4) & 0x0F) {
        case 2: definition.vertAlignment = kVerticalTextAlignmentBottom; break;
        case 3: definition.vertAlignment = kVerticalTextAlignmentCenter; break;
        default: definition.vertAlignment = kVerticalTextAlignmentTop; break;
    }
    definition.shadow = shadow;
    definition.stroke = stroke;
    return FreeTypeText::measure(text, definition);
}

}  // namespace engine
