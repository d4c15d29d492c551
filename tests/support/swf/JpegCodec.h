#pragma once
// JPEG fixtures made with the JPEG library's own compressor, and plain decodes with its
// decompressor to compare the player's reader against: whole images, the tables-only and
// abbreviated halves that DefineBits and JPEGTables carry, test patterns and PSNR.

#include <cstdint>
#include <vector>

namespace testsupport {

struct RgbImage {
    int width = 0;
    int height = 0;
    // Rows top to bottom, 3 bytes a pixel.
    std::vector<uint8_t> pixels;
};

// Smooth colour gradients and waves: an image JPEG keeps close to the source.
RgbImage testPattern(int width, int height);

std::vector<uint8_t> encodeJpeg(const RgbImage& image, int quality, bool grayscale = false);
// The same image as a tables-only stream and an abbreviated image that needs those tables.
struct SplitJpeg {
    std::vector<uint8_t> tables;
    std::vector<uint8_t> image;
};
SplitJpeg encodeSplitJpeg(const RgbImage& image, int quality);

// A whole JPEG decoded to RGB by the library; an empty image when it cannot be decoded.
RgbImage decodeJpeg(const std::vector<uint8_t>& jpeg);

// Peak signal-to-noise ratio in dB over all bytes (infinity for equal images).
double psnr(const RgbImage& a, const RgbImage& b);

}  // namespace testsupport
