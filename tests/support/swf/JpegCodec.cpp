/*
 * Encodes and decodes RGB images in memory with libjpeg, and builds and compares test images. Both
 * encoders drive one Compressor: startOutput opens a memory destination, libjpeg writes to it, and
 * output copies the bytes out. The split encoder does this twice on the same object, because
 * libjpeg's record of which tables were already written is what keeps them out of the second
 * stream.
 */
#include "tests/support/swf/JpegCodec.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include <jpeglib.h>

namespace testsupport {

namespace {

// Owns the libjpeg state and the output buffer. libjpeg keeps pointers to error, buffer and size,
// so the object must stay where it was built.
struct Compressor {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;

    Compressor(const RgbImage& image, int quality, bool grayscale) {
        info.err = jpeg_std_error(&error);
        jpeg_create_compress(&info);
        info.image_width = static_cast<JDIMENSION>(image.width);
        info.image_height = static_cast<JDIMENSION>(image.height);
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        if (grayscale) jpeg_set_colorspace(&info, JCS_GRAYSCALE);
        // Has to follow jpeg_set_defaults, which loads its own quantisation tables. TRUE limits
        // their entries to 255, as baseline JPEG needs.
        jpeg_set_quality(&info, quality, TRUE);
    }
    ~Compressor() {
        jpeg_destroy_compress(&info);
        // jpeg_destroy_compress leaves the memory destination's buffer to its caller.
        std::free(buffer);
    }

    void startOutput() {
        std::free(buffer);
        // A null buffer and zero size make jpeg_mem_dest allocate a new one; otherwise it would
        // write into the block just freed.
        buffer = nullptr;
        size = 0;
        jpeg_mem_dest(&info, &buffer, &size);
    }
    std::vector<uint8_t> output() const { return std::vector<uint8_t>(buffer, buffer + size); }

    void writeImage(const RgbImage& image, bool withTables) {
        // TRUE writes every table again; FALSE leaves out those already marked as sent, which is
        // the abbreviated form.
        jpeg_start_compress(&info, withTables ? TRUE : FALSE);
        for (int y = 0; y < image.height; ++y) {
            JSAMPROW row = const_cast<JSAMPROW>(image.pixels.data() + size_t(y) * size_t(image.width) * 3);
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
    }
};

}  // namespace

RgbImage testPattern(int width, int height) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image.pixels[(size_t(y) * size_t(width) + size_t(x)) * 3];
            // Scales the column to 0..255: in a width of 4, x 1 gives 1 * 255 / 3 = 85. A width of
            // 1 divides by 1 instead of 0.
            p[0] = static_cast<uint8_t>(x * 255 / (width > 1 ? width - 1 : 1));
            p[1] = static_cast<uint8_t>(y * 255 / (height > 1 ? height - 1 : 1));
            p[2] = static_cast<uint8_t>(128 + 100 * std::sin(double(x + 2 * y) / 6.0));
        }
    }
    return image;
}

std::vector<uint8_t> encodeJpeg(const RgbImage& image, int quality, bool grayscale) {
    Compressor compressor(image, quality, grayscale);
    compressor.startOutput();
    compressor.writeImage(image, true);
    return compressor.output();
}

SplitJpeg encodeSplitJpeg(const RgbImage& image, int quality) {
    Compressor compressor(image, quality, false);
    SplitJpeg split;
    compressor.startOutput();
    jpeg_write_tables(&compressor.info);
    split.tables = compressor.output();
    compressor.startOutput();
    compressor.writeImage(image, false);
    split.image = compressor.output();
    return split;
}

RgbImage decodeJpeg(const std::vector<uint8_t>& jpeg) {
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, const_cast<unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()));
    RgbImage image;
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return image;
    }
    // Set between reading the header, which picks a default, and starting the decode. Grayscale
    // files also come out as 3 bytes a pixel.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image.width = static_cast<int>(info.output_width);
    image.height = static_cast<int>(info.output_height);
    image.pixels.resize(size_t(image.width) * size_t(image.height) * 3);
    for (int y = 0; y < image.height; ++y) {
        JSAMPROW row = image.pixels.data() + size_t(y) * size_t(image.width) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image;
}

double psnr(const RgbImage& a, const RgbImage& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
        throw std::invalid_argument("psnr of images of different sizes");
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const double d = double(a.pixels[i]) - double(b.pixels[i]);
        sum += d * d;
    }
    // Equal images, two empty ones included, leave here before a division by zero. If every byte
    // differs by 1, mse is 1 and the result about 48.13 dB.
    if (sum == 0) return std::numeric_limits<double>::infinity();
    const double mse = sum / double(a.pixels.size());
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace testsupport
