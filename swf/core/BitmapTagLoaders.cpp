// The bitmap tags: DefineBits with the movie's shared JPEG tables, JPEGTables,
// DefineBitsJPEG2, DefineBitsJPEG3 with its zlib alpha, DefineBitsLossless and
// DefineBitsLossless2 in their three formats, and this system's native image tag (200).
// Each ends in a BitmapCharacter of a new bitmap under the tag's id; data that cannot be
// decoded, or pixels past what the player's budget holds, give a placeholder bitmap, so
// the id still names a bitmap. Lossless pixels are decoded when the bitmap is first drawn.

#include <cstring>

#include "swf/core/BitmapCharacter.h"
#include "swf/core/Image.h"
#include "swf/core/InflateWrapper.h"
#include "swf/core/JpegInput.h"
#include "swf/core/JpegReader.h"
#include "swf/core/LosslessPixels.h"
#include "swf/core/Log.h"
#include "swf/core/MemBuf.h"
#include "swf/core/MovieDefinitionSub.h"
#include "swf/core/Stream.h"
#include "swf/core/TagLoaders.h"
#include "swf/runtime/BitmapInfo.h"
#include "swf/runtime/BitmapInfoFactory.h"
#include "swf/runtime/File.h"
#include "swf/runtime/Player.h"

namespace swf {

namespace {

void addBitmap(MovieDefinitionSub* movie, int id, BitmapInfo* bitmap, int64_t pixelBytes = 0) {
    BitmapCharacter* character = new BitmapCharacter(movie->getPlayer(), bitmap, nullptr);
    character->holdPixelBytes(pixelBytes);
    movie->addBitmapCharacter(id, character);
}

void inflateInto(Stream* in, uint8_t* out, int64_t size) {
    inflate_wrapper(in->getFile(), in->getTagEndPosition(), out, static_cast<int>(size));
}

// Whether the player's budget holds the bitmap's decoded bytes; the bitmap's definition
// holds them from then on.
bool budgetHolds(MovieDefinitionSub* movie, int id, int width, int height, int bytesPerPixel, int64_t* bytes) {
    *bytes = int64_t(width) * height * bytesPerPixel;
    Player* player = movie->getPlayer();
    return !player || player->getPixelBudget().take(*bytes, id, width, height);
}

// Decoded pixels become the bitmap; the image is deleted. Without an image (the data could
// not be decoded) a 1 x 1 placeholder takes its place, and one of the image's size when
// the player's budget cannot hold it.
void addRGB(MovieDefinitionSub* movie, int id, ImageRGB* image) {
    if (!image) {
        addBitmap(movie, id, render::createBitmapInfoEmpty(1, 1));
        return;
    }
    int64_t bytes = 0;
    if (budgetHolds(movie, id, image->m_width, image->m_height, 3, &bytes))
        addBitmap(movie, id, render::createBitmapInfoRGB(image, "RGB"), bytes);
    else
        addBitmap(movie, id, render::createBitmapInfoEmpty(image->m_width, image->m_height));
    delete image;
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
    int64_t bytes = 0;
    if (!budgetHolds(movie, id, image->m_width, image->m_height, 4, &bytes)) {
        addBitmap(movie, id, render::createBitmapInfoEmpty(image->m_width, image->m_height));
        delete image;
        return;
    }

    // The alpha of pixel i is byte i of the zlib data after the JPEG data; what the data
    // does not give stays opaque.
    const int64_t count = int64_t(image->m_width) * image->m_height;
    if (uint8_t* alpha = takePixelBuffer(count, id)) {
        std::memset(alpha, 255, size_t(count));
        in->setPosition(static_cast<int>(alphaStart));
        inflateInto(in, alpha, count);
        for (int64_t i = 0; i < count; ++i) image->m_data[4 * i + 3] = alpha[i];
        free_internal(alpha, 0);
    }
    BitmapInfo* bitmap = render::createBitmapInfoRGBA(image, "RGBA");
    bitmap->setPremultipliedAlpha(true);
    addBitmap(movie, id, bitmap, bytes);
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
    int64_t bytes = 0;
    if (!ImageBase::isAcceptableSize(width, height)) {
        logError("error: bitmap %d: %d x %d pixels cannot be held\n", id, width, height);
        addBitmap(movie, id, render::createBitmapInfoEmpty(width, height));
        return;
    }
    if (!budgetHolds(movie, id, width, height, withAlpha ? 4 : 3, &bytes)) {
        addBitmap(movie, id, render::createBitmapInfoEmpty(width, height));
        return;
    }
    if (format < LosslessPixels::COLOR_MAPPED || format > LosslessPixels::RGB24)
        logError("error: bitmap %d has the unknown format %d\n", id, format);
    const int colors = format == LosslessPixels::COLOR_MAPPED ? in->readU8() + 1 : 0;

    // The zlib stream is kept as it is: the pixels are decoded when the bitmap is first
    // drawn, never for a bitmap that is not.
    smart_ptr<LosslessPixels> pixels = new LosslessPixels(id, format, width, height, withAlpha, colors);
    pixels->readStream(in->getFile(), in->getTagEndPosition() - in->getPosition());
    addBitmap(movie, id,
              render::createBitmapInfoDeferred(withAlpha ? BitmapInfo::KIND_RGBA : BitmapInfo::KIND_RGB, width,
                                               height, pixels.get_ptr(), withAlpha ? "RGBA" : "RGB"),
              bytes);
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
    int64_t bytes = 0;
    if (fits && !budgetHolds(movie, id, width, height, 4, &bytes)) {
        addBitmap(movie, id, render::createBitmapInfoEmpty(width, height));
        return;
    }
    MemBuf* data = fits ? new (malloc_internal(sizeof(MemBuf), MemHint_None)) MemBuf() : nullptr;
    if (data && !data->resize(static_cast<int>(length))) {
        destruct(data);
        data = nullptr;
    }
    if (!data) {
        logError("error: native image %d: %u data bytes do not fit %d x %d pixels\n", id, length, width, height);
        addBitmap(movie, id, render::createBitmapInfoEmpty(width, height), bytes);
        return;
    }

    if (length > 0) std::memset(data->data(), 0, length);
    if (compressed)
        inflate_wrapper(in->getFile(), end, data->data(), static_cast<int>(length));
    else
        in->getFile()->readFully(data, static_cast<int>(length));
    addBitmap(movie, id, render::createBitmapInfoNative(width, height, data, "Native"), bytes);
}

}  // namespace swf
