// The bitmap tags, pixel for pixel: the lossless formats of tags 20 and 36, the native
// image tag, the JPEG variants against plain decodes by the JPEG library, and what
// malformed data gives.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "swf/core/Image.h"
#include "swf/core/JpegReader.h"
#include "swf/core/PixelBudget.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/BitmapInfo.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/JpegCodec.h"
#include "tests/support/swf/MovieFixture.h"

using namespace swf;
using namespace testsupport;

namespace {

// Each test writes tags into a small movie in memory, loads it and looks at the bitmaps recorded
// for its character ids. The loaded movie is held in m_movie so that it outlives the raw bitmap
// pointers the tests work with.
class BitmapTags : public swftest::MovieFixture {
protected:
    // A movie of the given tags, read.
    smart_ptr<MovieDefImpl> movieOf(const std::vector<std::pair<int, Bytes>>& tags) {
        SwfWriter movie;
        for (const auto& tag : tags) movie.addTag(tag.first, tag.second);
        movie.addShowFrame();
        movie.addEnd();
        return load(movie.fws());
    }
    // Loads the tags as a new movie and returns the bitmap of one id. Every call replaces m_movie,
    // so finish with the pointer from one call before making the next.
    const RecordedBitmap* only(const std::vector<std::pair<int, Bytes>>& tags, int id = 1) {
        m_movie = movieOf(tags);
        return bitmapOf(m_movie.get_ptr(), id);
    }
    smart_ptr<MovieDefImpl> m_movie;
};

// Reduces a bitmap to three bytes a pixel for comparison with a plain JPEG decode. A kind other
// than KIND_RGB is read as four bytes a pixel with the alpha last, so do not pass a placeholder of
// KIND_ALPHA.
RgbImage imageOf(const RecordedBitmap* bitmap) {
    RgbImage image;
    image.width = bitmap->getWidth();
    image.height = bitmap->getHeight();
    if (bitmap->getKind() == BitmapInfo::KIND_RGB) {
        image.pixels = bitmap->pixels();
        return image;
    }
    // Written as i + 3 < size because size() - 3 would wrap around on an empty unsigned size.
    for (size_t i = 0; i + 3 < bitmap->pixels().size(); i += 4)
        image.pixels.insert(image.pixels.end(), bitmap->pixels().begin() + long(i), bitmap->pixels().begin() + long(i) + 3);
    return image;
}

}  // namespace

TEST_F(BitmapTags, LosslessFormatsGiveTheirPixels) {
    struct Case {
        const char* name;
        int tag;
        int format;
        int width;
        int height;
        Bytes data;
        // The number of colours at the front of the data, used by the colour-mapped format 3; the
        // other formats pass 0.
        int tableSize;
        Bytes expected;
    };
    // The 16-bit pixels are little-endian words split 5, 6, 5 with the low bits left zero: 1F F8
    // is 0xF81F and gives F8 00 F8. In 32-bit pixels the first byte is dropped for tag 20 and is
    // the alpha for tag 36, where the colours are divided by it: 0x40 * 255 / 0x80 is 127.5, cut
    // to 0x7F. Alpha 0 gives four zero bytes. The last index of the colour-mapped case is 2 in a
    // table of two colours, and that pixel comes out black.
    const Case cases[] = {
        {"15-bit", 20, 4, 1, 1, {0x1F, 0xF8, 0, 0}, 0, {0xF8, 0x00, 0xF8}},
        {"15-bit with alpha", 36, 4, 2, 1, {0x1F, 0xF8, 0xFF, 0x7F}, 0, {0xF8, 0x00, 0xF8, 0xFF, 0x78, 0xFC, 0xF8, 0xFF}},
        {"32-bit", 20, 5, 2, 1, {0xEE, 0x11, 0x22, 0x33, 0x00, 0x44, 0x55, 0x66}, 0, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66}},
        {"premultiplied", 36, 5, 3, 1, {0x80, 0x40, 0x20, 0x10, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x02, 0x03}, 0,
         {0x7F, 0x3F, 0x1F, 0x80, 0, 0, 0, 0, 0x01, 0x02, 0x03, 0xFF}},
        // Width 5: rows of 8 index bytes, of which the last 3 are padding (index 9 would
        // be outside the table).
        {"colour-mapped", 20, 3, 5, 2,
         {10, 20, 30, 40, 50, 60, 0, 1, 0, 1, 1, 9, 9, 9, 1, 1, 0, 0, 2, 9, 9, 9}, 2,
         {10, 20, 30, 40, 50, 60, 10, 20, 30, 40, 50, 60, 40, 50, 60,
          40, 50, 60, 40, 50, 60, 10, 20, 30, 10, 20, 30, 0, 0, 0}},
        {"colour-mapped with alpha", 36, 3, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8, 1, 0, 0, 0}, 2, {5, 6, 7, 8, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        const RecordedBitmap* bitmap = only({{c.tag, losslessBody(1, c.format, c.width, c.height, c.data, c.tableSize)}});
        ASSERT_NE(nullptr, bitmap) << c.name;
        // The tag alone decides the layout: tag 36 gives four bytes a pixel and tag 20 three,
        // whatever the format.
        EXPECT_EQ(c.tag == 36 ? BitmapInfo::KIND_RGBA : BitmapInfo::KIND_RGB, bitmap->getKind()) << c.name;
        EXPECT_EQ(c.width, bitmap->getWidth()) << c.name;
        EXPECT_EQ(c.height, bitmap->getHeight()) << c.name;
        EXPECT_EQ(c.expected, bitmap->pixels()) << c.name;
    }
}

TEST_F(BitmapTags, LosslessWithoutDataOrTooLargeIsAPlaceholderOfItsSize) {
    const RecordedBitmap* empty = only({{20, losslessHeaderOnly(1, 5, 30, 20)}});
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(BitmapInfo::KIND_ALPHA, empty->getKind());
    EXPECT_EQ(30, empty->getWidth());
    EXPECT_EQ(20, empty->getHeight());
    // The placeholder reports 30 x 20 but holds just 64 bytes, the first of them 255. Its pixel
    // buffer must not be indexed by the reported width and height.
    Bytes block(64, 0);
    block[0] = 255;
    EXPECT_EQ(block, empty->pixels());

    // At four bytes a pixel this size needs about 17 GB. The 16 bytes of data are beside the
    // point: the refusal follows from the stated size.
    const RecordedBitmap* huge = only({{36, losslessBody(1, 5, 65535, 65535, Bytes(16, 1))}});
    ASSERT_NE(nullptr, huge);
    EXPECT_EQ(BitmapInfo::KIND_ALPHA, huge->getKind());
    EXPECT_TRUE(logged("65535 x 65535 pixels cannot be held"));

    // Short data fills what it gives; the rest is black.
    const RecordedBitmap* shortData = only({{20, losslessBody(1, 5, 2, 2, {0, 9, 9, 9})}});
    ASSERT_NE(nullptr, shortData);
    // The data holds one pixel of four: its leading 0 is dropped, the three 9s are kept and the
    // other nine bytes stay zero.
    EXPECT_EQ((Bytes{9, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0}), shortData->pixels());
    // Data that runs out inside the zlib stream says so.
    Bytes cutStream = losslessBody(1, 5, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    // Takes off the four checksum bytes that end a zlib stream and eight bytes before them, so
    // inflating runs out of input. The bitmap is still made.
    cutStream.resize(cutStream.size() - 12);
    const RecordedBitmap* cut = only({{20, cutStream}});
    ASSERT_NE(nullptr, cut);
    EXPECT_TRUE(logged("error: inflate_wrapper() ran out of data"));
}

TEST_F(BitmapTags, DecodedPixelsPastThePlayersBudgetArePlaceholders) {
    // Lossless bitmaps whose zlib stream is its two header bytes, a JPEG and a native image
    // share one budget: what does not fit is a placeholder of its size, logged once, and
    // the bytes come back when the definitions go.
    const int64_t rgba = 64 * 64 * 4;
    // A JPEG without alpha is charged three bytes a pixel, here 1536; the native image below is
    // charged four, here 1024.
    const int64_t jpeg = 32 * 16 * 3;
    const int64_t native = 16 * 16 * 4;
    PixelBudget& budget = player()->getPixelBudget();
    // Exactly enough for the first four images: 2 * 16384 + 1536 + 1024 = 35328 bytes. Changing
    // the size of one image means changing this sum, or the expected kinds no longer hold.
    budget.setLimit(2 * rgba + jpeg + native);
    const Bytes header = {0x78, 0x9C};
    Bytes stub = losslessHeaderOnly(1, 5, 64, 64);
    stub.insert(stub.end(), header.begin(), header.end());
    // The body starts with the character id, low byte first. The stub was written with id 1, so
    // its high byte is 0 and changing the first byte is enough for ids up to 255.
    const auto bitmap = [&](int id) {
        Bytes body = stub;
        body[0] = uint8_t(id);
        return body;
    };
    // The order of the tags matters, as the budget is spent while they are read. Ids 1 to 4 use it
    // up, which leaves nothing for 5 and 6.
    m_movie = movieOf({{36, bitmap(1)},
                       {21, jpegBody(2, encodeJpeg(testPattern(32, 16), 90))},
                       {kTagNativeImage, nativeImageBody(3, 16, 16, false, Bytes(16 * 16 * 4, 7))},
                       {36, bitmap(4)},
                       {36, bitmap(5)},
                       {20, bitmap(6)}});
    const int kinds[] = {BitmapInfo::KIND_RGBA, BitmapInfo::KIND_RGB, BitmapInfo::KIND_NATIVE,
                         BitmapInfo::KIND_RGBA, BitmapInfo::KIND_ALPHA, BitmapInfo::KIND_ALPHA};
    for (int id = 1; id <= 6; ++id) {
        const RecordedBitmap* made = bitmapOf(m_movie.get_ptr(), id);
        ASSERT_NE(nullptr, made) << id;
        EXPECT_EQ(kinds[id - 1], made->getKind()) << id;
        // The placeholders for ids 5 and 6 still report the width of 64 that their tags state.
        EXPECT_EQ(id == 2 ? 32 : id == 3 ? 16 : 64, made->getWidth()) << id;
    }
    // The stream ends before giving a pixel, so the bitmap is all zero, yet it is charged for its
    // full size.
    EXPECT_EQ(Bytes(size_t(rgba), 0), bitmapOf(m_movie.get_ptr(), 4)->pixels());
    // Equality shows that the four images that fit are charged to the byte and that the two
    // refused ones add nothing.
    EXPECT_EQ(budget.getLimit(), budget.getHeld());
    // Two images were refused, but the message appears once.
    EXPECT_EQ(1, countLogged("passes the player's"));

    // The test's own reference and the player's library are both let go before the check, because
    // the bytes stay charged as long as the definitions live.
    m_movie = nullptr;
    player()->clearLibrary();
    EXPECT_EQ(0, budget.getHeld());
}

TEST_F(BitmapTags, NativeImagesKeepTheirBytes) {
    Bytes data;
    // Sixteen different values, 0 to 45 in steps of 3, fill 2 x 2 pixels of four bytes, so a
    // swapped or shifted byte would show.
    for (int i = 0; i < 16; ++i) data.push_back(static_cast<uint8_t>(i * 3));
    Bytes longer = data;
    longer.insert(longer.end(), {0xAA, 0xBB, 0xCC, 0xDD});

    // The last argument is the stated data size. The tag carries 20 bytes but states 16, so the
    // four extra bytes are left out.
    const RecordedBitmap* raw = only({{kTagNativeImage, nativeImageBody(1, 2, 2, false, longer, 16)}});
    ASSERT_NE(nullptr, raw);
    EXPECT_EQ(BitmapInfo::KIND_NATIVE, raw->getKind());
    EXPECT_EQ(data, raw->pixels());

    const RecordedBitmap* packed = only({{kTagNativeImage, nativeImageBody(1, 2, 2, true, data)}});
    ASSERT_NE(nullptr, packed);
    // The packed form must give the same bytes as the raw one.
    EXPECT_EQ(data, packed->pixels());
    EXPECT_STREQ("Native", packed->getName().c_str());

    // More data than 4 bytes a pixel, or more than the tag holds, is refused.
    for (const Bytes& body : {nativeImageBody(1, 2, 2, false, longer), nativeImageBody(1, 4, 4, false, data, 64)}) {
        // Both bodies log the same text, so without this the second pass would find the line of
        // the first. The first body has 20 bytes where 2 x 2 pixels allow 16. The second states
        // 64, which is right for 4 x 4 pixels, but carries 16.
        m_host.clearLines();
        const RecordedBitmap* refused = only({{kTagNativeImage, body}});
        ASSERT_NE(nullptr, refused);
        EXPECT_EQ(BitmapInfo::KIND_ALPHA, refused->getKind());
        EXPECT_TRUE(logged("native image 1"));
    }
}

TEST_F(BitmapTags, JpegVariantsDecodeLikeTheJpegLibrary) {
    // Neither 37 nor 23 is a multiple of the 8 x 8 JPEG block, so the blocks cut off at the right
    // and bottom edges are covered too.
    const RgbImage source = testPattern(37, 23);
    const Bytes whole = encodeJpeg(source, 90);
    // JPEG loses detail, so the expected pixels come from decoding the same bytes, not from the
    // source. The PSNR check below makes sure that this reference really resembles the source.
    const RgbImage reference = decodeJpeg(whole);
    ASSERT_EQ(37, reference.width);
    EXPECT_GT(psnr(reference, source), 30.0);
    const SplitJpeg split = encodeSplitJpeg(source, 90);

    // An end marker and a start marker in front of a complete stream, which then begins with its
    // own start marker. The reader has to get past the early end.
    Bytes prefixed = {0xFF, 0xD9, 0xFF, 0xD8};
    prefixed.insert(prefixed.end(), whole.begin(), whole.end());
    // Two streams in one tag: the first holds only tables, and the second needs them to decode.
    Bytes tablesThenImage = split.tables;
    tablesThenImage.insert(tablesThenImage.end(), split.image.begin(), split.image.end());
    Bytes alpha;
    // One alpha value for each of the 851 pixels, wrapping around after 255, so a slip in rows or
    // columns would change the values.
    for (int i = 0; i < 37 * 23; ++i) alpha.push_back(static_cast<uint8_t>(i));

    struct Case {
        const char* name;
        std::vector<std::pair<int, Bytes>> tags;
        // The first case has two ids because two DefineBits tags use one JPEGTables tag: the
        // tables must survive the first image.
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"DefineBits after JPEGTables",
         {{kTagJpegTables, split.tables}, {kTagDefineBits, jpegBody(1, split.image)},
          {kTagDefineBits, jpegBody(2, split.image)}},
         {1, 2}},
        {"DefineBits without tables", {{kTagDefineBits, jpegBody(1, whole)}}, {1}},
        {"JPEG2", {{kTagDefineBitsJpeg2, jpegBody(1, whole)}}, {1}},
        {"JPEG2 with the end-start prefix", {{kTagDefineBitsJpeg2, jpegBody(1, prefixed)}}, {1}},
        {"JPEG2 with its own tables", {{kTagDefineBitsJpeg2, jpegBody(1, tablesThenImage)}}, {1}},
        {"JPEG3", {{kTagDefineBitsJpeg3, jpeg3Body(1, whole, alpha)}}, {1}},
    };
    for (const Case& c : cases) {
        // Empties the log so that the check for no messages at the end of the pass covers this
        // case alone.
        m_host.clearLines();
        m_movie = movieOf(c.tags);
        for (int id : c.ids) {
            const RecordedBitmap* bitmap = bitmapOf(m_movie.get_ptr(), id);
            ASSERT_NE(nullptr, bitmap) << c.name << " " << id;
            // For the JPEG3 case this strips the alpha, so the comparison shows that the colours
            // are kept as the JPEG holds them, not multiplied by the alpha.
            const RgbImage decoded = imageOf(bitmap);
            ASSERT_EQ(reference.width, decoded.width) << c.name;
            ASSERT_EQ(reference.height, decoded.height) << c.name;
            EXPECT_TRUE(reference.pixels == decoded.pixels) << c.name << " " << id;
        }
        // The streamed part runs only when the check fails, that is when there is at least one
        // line, so front() is not called on an empty list.
        EXPECT_TRUE(m_host.texts().empty()) << c.name << ": " << m_host.texts().front();
    }

    // Uses the movie left over from the last pass of the loop, so the JPEG3 case has to stay last
    // in the table.
    const RecordedBitmap* withAlpha = bitmapOf(m_movie.get_ptr(), 1);
    ASSERT_EQ(BitmapInfo::KIND_RGBA, withAlpha->getKind());
    EXPECT_TRUE(withAlpha->hasPremultipliedAlpha());
    // The alpha of pixel i is the fourth byte of its group, at i * 4 + 3.
    for (int i = 0; i < 37 * 23; ++i) ASSERT_EQ(alpha[size_t(i)], withAlpha->pixels()[size_t(i) * 4 + 3]) << i;
}

TEST_F(BitmapTags, GrayscaleJpegBecomesRgb) {
    const RgbImage source = testPattern(16, 16);
    // The last argument asks the encoder for a single grey channel.
    const Bytes gray = encodeJpeg(source, 90, true);
    const RecordedBitmap* bitmap = only({{kTagDefineBitsJpeg2, jpegBody(1, gray)}});
    ASSERT_NE(nullptr, bitmap);
    const RgbImage reference = decodeJpeg(gray);
    EXPECT_EQ(reference.pixels, bitmap->pixels());
    // Each grey value must appear three times in a row, once for each colour.
    for (size_t i = 0; i < bitmap->pixels().size(); i += 3) {
        ASSERT_EQ(bitmap->pixels()[i], bitmap->pixels()[i + 1]);
        ASSERT_EQ(bitmap->pixels()[i], bitmap->pixels()[i + 2]);
    }
}

TEST_F(BitmapTags, BrokenJpegDataEndsOnlyThatImage) {
    const RgbImage source = testPattern(128, 128);
    const Bytes whole = encodeJpeg(source, 80);
    // The first half keeps the JPEG header with the size and loses the rest of the image data.
    const Bytes truncated(whole.begin(), whole.begin() + long(whole.size() / 2));
    Bytes garbage(200);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
    // A valid start marker gets the garbage past the first look at the data, so that the failure
    // comes from what follows. The other bytes follow a fixed formula and are the same in every
    // run.
    garbage[0] = 0xFF;
    garbage[1] = 0xD8;

    SwfWriter movie;
    movie.addTag(kTagDefineBitsJpeg2, jpegBody(1, garbage));
    movie.addTag(kTagDefineBitsJpeg2, jpegBody(2, {}));
    movie.addTag(kTagDefineBitsJpeg2, jpegBody(3, truncated));
    // These tables do not begin with a start marker. The DefineBits after them carries a whole
    // JPEG with tables of its own and so does not depend on them.
    movie.addTag(kTagJpegTables, {0x00, 0x01, 0x02});
    movie.addTag(kTagDefineBits, jpegBody(4, whole));
    movie.addTag(kTagDefineBitsJpeg2, jpegBody(5, whole));
    movie.addEnd();
    smart_ptr<MovieDefImpl> def = load(movie.fws());
    // The load itself has to succeed with four faulty tags in the movie; everything below depends
    // on it.
    ASSERT_TRUE(def);

    for (int id : {1, 2}) {
        const RecordedBitmap* placeholder = bitmapOf(def.get_ptr(), id);
        ASSERT_NE(nullptr, placeholder) << id;
        EXPECT_EQ(BitmapInfo::KIND_ALPHA, placeholder->getKind()) << id;
        // Unlike the lossless tags, these give no size outside the JPEG data, so the placeholder
        // is 1 wide.
        EXPECT_EQ(1, placeholder->getWidth()) << id;
    }
    EXPECT_TRUE(logged("empty jpeg source stream.\n"));
    // A cut image keeps its size, decoded as far as the data goes.
    const RecordedBitmap* cut = bitmapOf(def.get_ptr(), 3);
    ASSERT_NE(nullptr, cut);
    EXPECT_EQ(128, cut->getWidth());
    EXPECT_TRUE(logged("jpeg: Corrupt JPEG data: premature end of data segment\n"));
    // Tables that do not read leave DefineBits to whole JPEGs; later images are not
    // affected.
    EXPECT_TRUE(logged("jpeg: Not a JPEG file"));
    // Both images come after the faulty tags and must match a plain decode exactly, which shows
    // that no error state is carried over from one image to the next.
    for (int id : {4, 5}) {
        const RecordedBitmap* fine = bitmapOf(def.get_ptr(), id);
        ASSERT_NE(nullptr, fine) << id;
        EXPECT_EQ(decodeJpeg(whole).pixels, fine->pixels()) << id;
    }
}

TEST_F(BitmapTags, ImageBuffersAndJpegFiles) {
    // The create functions hand the image over to the caller, hence the deletes below.
    ImageRGB* rgb = createRGB(5, 3);
    ImageAlpha* alpha = createAlpha(5, 3);
    ASSERT_TRUE(rgb && alpha);
    // Rows are packed without padding: 5 pixels of 3 bytes are 15 bytes, so row 2 starts at byte
    // 30.
    EXPECT_EQ(15, rgb->m_pitch);
    EXPECT_EQ(5, alpha->m_pitch);
    EXPECT_EQ(rgb->m_data + 30, scanline(rgb, 2));
    delete rgb;
    delete alpha;
    // A zero width gives null, and so does a size whose byte count does not fit in 32 bits: 70000
    // * 70000 is already 4.9 billion pixels.
    EXPECT_EQ(nullptr, createRGBA(0, 10));
    EXPECT_EQ(nullptr, createRGBA(70000, 70000));

    // A file that cannot be opened gives null, so callers have to check the result.
    EXPECT_EQ(nullptr, readJpeg(pathOf("missing.jpg").c_str()));
    const RgbImage source = testPattern(8, 8);
    writeFile(pathOf("picture.jpg"), encodeJpeg(source, 95));
    ImageRGB* read = readJpeg(pathOf("picture.jpg").c_str());
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(8, read->m_width);
    // Takes pitch * height = 24 * 8 bytes as one run, which works because the rows have no
    // padding. It also counts on the encoder giving the same bytes for the same input.
    EXPECT_EQ(decodeJpeg(encodeJpeg(source, 95)).pixels,
              std::vector<uint8_t>(read->m_data, read->m_data + read->m_pitch * read->m_height));
    delete read;
}
