// PNG files through libpng: the GL view's frame grabs and the textures' images.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/engine/GLView.h"

namespace engine {

// Expects tightly packed rows of 4 bytes per pixel, top row first. If an error comes after the
// file was opened, it is closed but stays on disk as far as it was written.
bool writePng(const std::string& path, const uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, which then returns non-zero, so this
    // block cleans up after any later failure as well as after a failed creation.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The row offset is computed as size_t so large images do not overflow an int. At width 100,
    // row 2 starts at byte 800.
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba + static_cast<size_t>(y) * width * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a full disk may show only here.
    return std::fclose(f) == 0;
}

namespace {

// A cursor over bytes the caller owns; offset never passes size.
struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Comparing with what is left avoids an overflowing sum. png_error does not return, so the
    // copy below is not reached on short data.
    if (r->size - r->offset < length) png_error(png, "unexpected end of PNG data");
    std::memcpy(out, r->data + r->offset, length);
    r->offset += length;
}

}  // namespace

// Decodes any accepted colour type to 8-bit RGBA. width and height are written only on success,
// while rgba may already have been resized when decoding fails.
bool readPngFromMemory(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    MemoryReader reader{data, size, 0};
    // Declared ahead of setjmp because jumping out of the scope of an object with a destructor is
    // undefined in C++.
    std::vector<png_bytep> rows;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, readFromMemory);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
    // Checked before the pixel buffer is allocated: at the limit it takes 16384 x 16384 x 4 bytes,
    // which is 1 GiB.
    if (w == 0 || h == 0 || w > 16384 || h > 16384) png_error(png, "unsupported PNG size");
    // The transforms from here on bring every format to four 8-bit channels, the layout the row
    // pointers below assume.
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Images with neither an alpha channel nor a tRNS chunk get an opaque fourth byte: 10, 20, 30
    // becomes 10, 20, 30, 255.
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    rows.resize(h);
    // The rows point into rgba, so it must not be resized until the image has been read.
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = rgba.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool readPng(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    // An empty file arrives as size 0 and is turned down by the signature check.
    return readPngFromMemory(data.data(), data.size(), rgba, width, height);
}

}  // namespace engine
