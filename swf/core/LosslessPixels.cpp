/*
 * Stores a tag's compressed bytes and turns them into an image on request. readStream must run
 * before decode, which works out the inflated size from the format and dimensions, inflates into a
 * temporary buffer and lets one converter write the image. Pixels with alpha in format 5 skip that
 * buffer and are rewritten in place. decode leaves the stream untouched, so it can be repeated.
 */
#include "swf/core/LosslessPixels.h"

#include <cstring>

#include "swf/core/Image.h"
#include "swf/core/InflateWrapper.h"
#include "swf/core/Log.h"
#include "swf/runtime/File.h"

namespace swf {

namespace {

// Format 3: a colour table of `colors` entries of `entryBytes`, then rows of indices
// padded to 4 bytes. Indices past the table give transparent black.
void convertColorMapped(const uint8_t* data, int colors, int entryBytes, ImageBase* image) {
    const int64_t tableBytes = int64_t(colors) * entryBytes;
    // Rounds the row up to a multiple of 4: a width of 5 takes 8 bytes. decode sizes its buffer
    // with the same formula, so the two must change together.
    const int64_t rowBytes = (int64_t(image->m_width) + 3) & ~int64_t(3);
    const int outBytes = image->m_type == ImageBase::RGBA ? 4 : 3;
    for (int y = 0; y < image->m_height; ++y) {
        const uint8_t* indices = data + tableBytes + rowBytes * y;
        uint8_t* out = scanline(image, y);
        for (int x = 0; x < image->m_width; ++x, out += outBytes) {
            const int index = indices[x];
            // An index byte can reach 255 whatever the table size, so without this test the entry
            // read would run past the table into the index rows or beyond them.
            if (index >= colors) {
                std::memset(out, 0, size_t(outBytes));
                continue;
            }
            const uint8_t* entry = data + index * entryBytes;
            out[0] = entry[0];
            out[1] = entry[1];
            out[2] = entry[2];
            if (outBytes == 4) out[3] = entryBytes == 4 ? entry[3] : 255;
        }
    }
}

// Format 4: 16-bit pixels (first byte low), rows padded to 4 bytes.
void convertRGB15(const uint8_t* data, ImageBase* image) {
    // Two bytes per pixel, rounded up to 4: a width of 3 takes 6 bytes and is padded to 8. decode
    // repeats this formula for its buffer size.
    const int64_t rowBytes = (int64_t(image->m_width) * 2 + 3) & ~int64_t(3);
    const bool alpha = image->m_type == ImageBase::RGBA;
    for (int y = 0; y < image->m_height; ++y) {
        const uint8_t* pixels = data + rowBytes * y;
        uint8_t* out = scanline(image, y);
        for (int x = 0; x < image->m_width; ++x) {
            const unsigned v = unsigned(pixels[2 * x]) | unsigned(pixels[2 * x + 1]) << 8;
            *out++ = static_cast<uint8_t>((v >> 8) & 0xF8);
            *out++ = static_cast<uint8_t>((v >> 3) & 0xFC);
            *out++ = static_cast<uint8_t>((v << 3) & 0xFF);
            if (alpha) *out++ = 255;
        }
    }
}

// Format 5 of DefineBitsLossless: 32-bit pixels whose first byte is ignored.
void convertRGB24(const uint8_t* data, ImageBase* image) {
    const int64_t count = int64_t(image->m_width) * image->m_height;
    uint8_t* out = image->m_data;
    for (int64_t i = 0; i < count; ++i, out += 3) {
        out[0] = data[4 * i + 1];
        out[1] = data[4 * i + 2];
        out[2] = data[4 * i + 3];
    }
}

// Format 5 of DefineBitsLossless2, inflated into the image: premultiplied A, R, G, B
// rewritten as R, G, B, A with the alpha divided out.
void convertARGB(ImageBase* image) {
    const int64_t count = int64_t(image->m_width) * image->m_height;
    uint8_t* p = image->m_data;
    for (int64_t i = 0; i < count; ++i, p += 4) {
        // Alpha is read before anything is written, because source and result share the same four
        // bytes and p[0] is about to become red.
        const unsigned a = p[0];
        // Zero alpha is handled first because the divisions below would otherwise divide by zero.
        if (a == 0) {
            p[0] = p[1] = p[2] = p[3] = 0;
            continue;
        }
        // Undoes the premultiplication with integer division, rounding down: alpha 128 with a
        // stored red of 64 gives 64 * 255 / 128 = 127.
        const unsigned r = p[1] * 255u / a;
        const unsigned g = p[2] * 255u / a;
        const unsigned b = p[3] * 255u / a;
        p[0] = static_cast<uint8_t>(r);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(b);
        p[3] = static_cast<uint8_t>(a);
    }
}

}  // namespace

LosslessPixels::LosslessPixels(int id, int format, int width, int height, bool withAlpha, int colors)
    : m_id(id), m_format(format), m_width(width), m_height(height), m_withAlpha(withAlpha), m_colors(colors) {}

void LosslessPixels::readStream(File* file, int length) {
    if (!file || length <= 0 || !m_stream.resize(length)) return;
    int total = 0;
    // A read may return fewer bytes than asked for, so it is repeated until the length is reached
    // or the file gives nothing more.
    while (total < length) {
        const int got = file->read(m_stream.data() + total, length - total);
        if (got <= 0) break;
        total += got;
    }
    // Cuts the array to what arrived, since decode passes its size to the inflater as the length
    // of the compressed data.
    m_stream.resize(total);
}

ImageBase* LosslessPixels::decode() const {
    ImageBase* image = m_withAlpha ? static_cast<ImageBase*>(createRGBA(m_width, m_height))
                                   : static_cast<ImageBase*>(createRGB(m_width, m_height));
    // The one case that returns null. Later failures return the image as cleared below, so a
    // caller that gets an image cannot tell from it that decoding failed.
    if (!image) {
        logError("error: bitmap %d: %d x %d pixels cannot be held\n", m_id, m_width, m_height);
        return nullptr;
    }
    // Cleared up front because the paths for an unknown format and a missing buffer return without
    // writing a pixel.
    std::memset(image->m_data, 0, size_t(image->m_pitch) * size_t(image->m_height));
    const int64_t pixels = int64_t(m_width) * m_height;
    int64_t inflated = 0;
    switch (m_format) {
    case COLOR_MAPPED:
        // Table plus padded rows, in 64 bits so that large dimensions do not overflow. Two colours
        // without alpha at 5 x 3 pixels need 2 * 3 + 8 * 3 = 30 bytes.
        inflated = int64_t(m_colors) * (m_withAlpha ? 4 : 3) + ((int64_t(m_width) + 3) & ~int64_t(3)) * m_height;
        break;
    case RGB15:
        inflated = ((int64_t(m_width) * 2 + 3) & ~int64_t(3)) * m_height;
        break;
    case RGB24:
        // With alpha the pixels are inflated straight into the image.
        if (m_withAlpha) {
            // Source and result both take 4 bytes per pixel, so the image itself can serve as the
            // inflate buffer.
            inflateBytes(m_stream.data(), m_stream.size(), image->m_data, static_cast<int>(pixels * 4));
            convertARGB(image);
            return image;
        }
        inflated = pixels * 4;
        break;
    default:
        return image;
    }
    uint8_t* data = takePixelBuffer(inflated, m_id);
    if (!data) return image;
    inflateBytes(m_stream.data(), m_stream.size(), data, static_cast<int>(inflated));
    if (m_format == COLOR_MAPPED)
        convertColorMapped(data, m_colors, m_withAlpha ? 4 : 3, image);
    else if (m_format == RGB15)
        convertRGB15(data, image);
    else
        convertRGB24(data, image);
    free_internal(data, 0);
    return image;
}

}  // namespace swf
