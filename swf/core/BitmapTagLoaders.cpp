// The bitmap tags: DefineBits with the movie's shared JPEG tables, JPEGTables,
// DefineBitsJPEG2, DefineBitsJPEG3 with its zlib alpha, DefineBitsLossless and
// DefineBitsLossless2 in their three formats, and this system's native image tag (200).
// Each ends in a BitmapCharacter of a new bitmap under the tag's id; data that cannot be
// decoded gives a placeholder bitmap, so the id still names a bitmap.

#include <cstring>

#include "swf/core/BitmapCharacter.h"
#include "swf/core/Image.h"
#include "swf/core/InflateWrapper.h"
#include "swf/core/JpegInput.h"
#include "swf/core/JpegReader.h"
#include "swf/core/Log.h"
#include "swf/core/MemBuf.h"
#include "swf/core/MovieDefinitionSub.h"
#include "swf/core/Stream.h"
#include "swf/core/TagLoaders.h"
#include "swf/runtime/BitmapInfo.h"
#include "swf/runtime/BitmapInfoFactory.h"
#include "swf/runtime/File.h"

namespace swf {

namespace {

enum LosslessFormat { COLOR_MAPPED = 3, RGB15 = 4, RGB24 = 5 };

void addBitmap(MovieDefinitionSub* movie, int id, BitmapInfo* bitmap) {
    movie->addBitmapCharacter(id, new BitmapCharacter(movie->getPlayer(), bitmap, nullptr));
}

// Decoded pixels become the bitmap; the image is deleted. Without an image (the data could
// not be decoded) a 1 x 1 placeholder takes its place.
void addRGB(MovieDefinitionSub* movie, int id, ImageRGB* image) {
    if (!image) {
        addBitmap(movie, id, render::createBitmapInfoEmpty(1, 1));
        return;
    }
    addBitmap(movie, id, render::createBitmapInfoRGB(image, "RGB"));
    delete image;
}

// A zeroed block for pixels inflated from a tag; null (logged) when it cannot be had.
uint8_t* takeBuffer(int64_t size, int id) {
    uint8_t* block = size > 0 && size <= INT32_MAX ? static_cast<uint8_t*>(try_malloc_internal(size_t(size))) : nullptr;
    if (!block) {
        logError("error: bitmap %d: no memory for %lld bytes of pixels\n", id, static_cast<long long>(size));
        return nullptr;
    }
    std::memset(block, 0, size_t(size));
    return block;
}

void inflateInto(Stream* in, uint8_t* out, int64_t size) {
    inflate_wrapper(in->getFile(), in->getTagEndPosition(), out, static_cast<int>(size));
}

// Format 3: a colour table of `colors` entries of `entryBytes`, then rows of indices
// padded to 4 bytes, as one zlib stream. Indices past the table give transparent black.
void readColorMapped(Stream* in, ImageBase* image, int entryBytes, int id) {
    const int colors = in->readU8() + 1;
    const int64_t tableBytes = int64_t(colors) * entryBytes;
    const int64_t rowBytes = (int64_t(image->m_width) + 3) & ~int64_t(3);
    uint8_t* data = takeBuffer(tableBytes + rowBytes * image->m_height, id);
    if (!data) return;
    inflateInto(in, data, tableBytes + rowBytes * image->m_height);
    const int outBytes = image->m_type == ImageBase::RGBA ? 4 : 3;
    for (int y = 0; y < image->m_height; ++y) {
        const uint8_t* indices = data + tableBytes + rowBytes * y;
        uint8_t* out = scanline(image, y);
        for (int x = 0; x < image->m_width; ++x, out += outBytes) {
            const int index = indices[x];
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
    free_internal(data, 0);
}

// Format 4: 16-bit pixels (first byte low), rows padded to 4 bytes.
void readRGB15(Stream* in, ImageBase* image, int id) {
    const int64_t rowBytes = (int64_t(image->m_width) * 2 + 3) & ~int64_t(3);
    uint8_t* data = takeBuffer(rowBytes * image->m_height, id);
    if (!data) return;
    inflateInto(in, data, rowBytes * image->m_height);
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
    free_internal(data, 0);
}

// Format 5 of DefineBitsLossless: 32-bit pixels whose first byte is ignored.
void readRGB24(Stream* in, ImageBase* image, int id) {
    const int64_t count = int64_t(image->m_width) * image->m_height;
    uint8_t* data = takeBuffer(count * 4, id);
    if (!data) return;
    inflateInto(in, data, count * 4);
    uint8_t* out = image->m_data;
    for (int64_t i = 0; i < count; ++i, out += 3) {
        out[0] = data[4 * i + 1];
        out[1] = data[4 * i + 2];
        out[2] = data[4 * i + 3];
    }
    free_internal(data, 0);
}

// Format 5 of DefineBitsLossless2: premultiplied A, R, G, B inflated into the image, then
// rewritten as R, G, B, A with the alpha divided out.
void readARGB(Stream* in, ImageBase* image) {
    const int64_t count = int64_t(image->m_width) * image->m_height;
    std::memset(image->m_data, 0, size_t(count * 4));
    inflateInto(in, image->m_data, count * 4);
    uint8_t* p = image->m_data;
    for (int64_t i = 0; i < count; ++i, p += 4) {
        const unsigned a = p[0];
        if (a == 0) {
            p[0] = p[1] = p[2] = p[3] = 0;
            continue;
        }
        const unsigned r = p[1] * 255u / a;
        const unsigned g = p[2] * 255u / a;
        const unsigned b = p[3] * 255u / a;
        p[0] = static_cast<uint8_t>(r);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(b);
        p[3] = static_cast<uint8_t>(a);
    }
}

// The shared tables decoder of the movie, or null.
jpeg::input* tablesOf(MovieDefinitionSub* movie) { return movie->getJpegLoader(); }

}  // namespace

void define_bits_jpeg_loader(Stream* in, int, MovieDefinitionSub* movie) {
    const int id = in->readU16();
    if (movie->getCreateBitmaps()) {
        addBitmap(movie, id, render::createBitmapInfoEmpty(1, 1));
        return;
    }
    const int end = in->getTagEndPosition();
    ImageRGB* image = nullptr;
    if (jpeg::input* tables = tablesOf(movie)) {
        tables->discard_partial_buffer();
        tables->setSourceEnd(end);
        image = readSwfJpeg2WithTables(tables);
    } else {
        image = readJpeg(in->getFile(), end);
    }
    addRGB(movie, id, image);
}

void jpeg_tables_loader(Stream* in, int, MovieDefinitionSub* movie) {
    jpeg::input* tables = nullptr;
    const int end = in->getTagEndPosition();
    if (in->getPosition() < end) tables = jpeg::input::create_swf_jpeg2_header_only(in->getFile(), end);
    movie->setJpegLoader(tables);
}

void define_bits_jpeg2_loader(Stream* in, int, MovieDefinitionSub* movie) {
    const int id = in->readU16();
    if (movie->getCreateBitmaps()) {
        addBitmap(movie, id, render::createBitmapInfoEmpty(1, 1));
        return;
    }
    addRGB(movie, id, readSwfJpeg2(in->getFile(), in->getTagEndPosition()));
}

void define_bits_jpeg3_loader(Stream* in, int, MovieDefinitionSub* movie) {
    const int id = in->readU16();
    const uint32_t alphaOffset = static_cast<uint32_t>(in->readU32());
    if (movie->getCreateBitmaps()) {
        addBitmap(movie, id, render::createBitmapInfoEmpty(1, 1));
        return;
    }
    const int end = in->getTagEndPosition();
    const int start = in->getPosition();
    const int64_t alphaStart = int64_t(start) + alphaOffset < end ? int64_t(start) + alphaOffset : end;
    ImageRGBA* image = readSwfJpeg3(in->getFile(), static_cast<int>(alphaStart));
    if (!image) {
        addBitmap(movie, id, render::createBitmapInfoEmpty(1, 1));
        return;
    }

    // The alpha of pixel i is byte i of the zlib data after the JPEG data; what the data
    // does not give stays opaque.
    const int64_t count = int64_t(image->m_width) * image->m_height;
    if (uint8_t* alpha = takeBuffer(count, id)) {
        std::memset(alpha, 255, size_t(count));
        in->setPosition(static_cast<int>(alphaStart));
        inflateInto(in, alpha, count);
        for (int64_t i = 0; i < count; ++i) image->m_data[4 * i + 3] = alpha[i];
        free_internal(alpha, 0);
    }
    BitmapInfo* bitmap = render::createBitmapInfoRGBA(image, "RGBA");
    bitmap->setPremultipliedAlpha(true);
    addBitmap(movie, id, bitmap);
    delete image;
}

void define_bits_lossless_2_loader(Stream* in, int tagType, MovieDefinitionSub* movie) {
    const int id = in->readU16();
    const int format = in->readU8();
    const int width = in->readU16();
    const int height = in->readU16();
    // An image without pixels has nothing to decode either.
    if (movie->getCreateBitmaps() || in->getPosition() >= in->getTagEndPosition() || width == 0 || height == 0) {
        addBitmap(movie, id, render::createBitmapInfoEmpty(width, height));
        return;
    }

    const bool withAlpha = tagType == 36;
    ImageBase* image = nullptr;
    if (withAlpha)
        image = createRGBA(width, height);
    else
        image = createRGB(width, height);
    if (!image) {
        logError("error: bitmap %d: %d x %d pixels cannot be held\n", id, width, height);
        addBitmap(movie, id, render::createBitmapInfoEmpty(width, height));
        return;
    }
    std::memset(image->m_data, 0, size_t(image->m_pitch) * size_t(image->m_height));

    switch (format) {
    case COLOR_MAPPED:
        readColorMapped(in, image, withAlpha ? 4 : 3, id);
        break;
    case RGB15:
        readRGB15(in, image, id);
        break;
    case RGB24:
        if (withAlpha)
            readARGB(in, image);
        else
            readRGB24(in, image, id);
        break;
    default:
        logError("error: bitmap %d has the unknown format %d\n", id, format);
        break;
    }

    if (withAlpha)
        addBitmap(movie, id, render::createBitmapInfoRGBA(static_cast<ImageRGBA*>(image), "RGBA"));
    else
        addBitmap(movie, id, render::createBitmapInfoRGB(static_cast<ImageRGB*>(image), "RGB"));
    delete image;
}

void define_native_image_loader(Stream* in, int, MovieDefinitionSub* movie) {
    const int id = in->readU16();
    const int width = in->readU16();
    const int height = in->readU16();
    const bool compressed = in->readU8() != 0;
    const uint32_t length = static_cast<uint32_t>(in->readU32());
    if (movie->getCreateBitmaps()) {
        addBitmap(movie, id, render::createBitmapInfoEmpty(width, height));
        return;
    }

    // The data is opaque, but never more than 4 bytes a pixel; stored data must be in the tag.
    const int end = in->getTagEndPosition();
    const bool fits = ImageBase::isAcceptableSize(width, height) && length <= uint64_t(width) * height * 4 &&
                      (compressed || int64_t(in->getPosition()) + length <= end);
    MemBuf* data = fits ? new (malloc_internal(sizeof(MemBuf), MemHint_None)) MemBuf() : nullptr;
    if (data && !data->resize(static_cast<int>(length))) {
        destruct(data);
        data = nullptr;
    }
    if (!data) {
        logError("error: native image %d: %u data bytes do not fit %d x %d pixels\n", id, length, width, height);
        addBitmap(movie, id, render::createBitmapInfoEmpty(width, height));
        return;
    }
    if (length > 0) std::memset(data->data(), 0, length);
    if (compressed)
        inflate_wrapper(in->getFile(), end, data->data(), static_cast<int>(length));
    else
        in->getFile()->readFully(data, static_cast<int>(length));
    addBitmap(movie, id, render::createBitmapInfoNative(width, height, data, "Native"));
}

}  // namespace swf
