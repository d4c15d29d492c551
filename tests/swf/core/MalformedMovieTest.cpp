// Movies cut short, bit-flipped or with lying lengths and counts read to an end without a
// crash, a hang or a leak, and keep the definitions read before the damage (a file cut
// inside its header is no movie).

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/support/SwfBitWriter.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/JpegCodec.h"
#include "tests/support/swf/MovieFixture.h"

using namespace swf;
using namespace testsupport;

namespace {

// Damages a good movie at random, then hand-builds small movies whose one bad tag claims more than
// it holds. richMovie supplies the bytes for the first test in plain and compressed form, and load
// turns each damaged copy into a definition or null. The second test puts a labelled frame behind
// the bad tag, so finding that label shows that the loop got past the damage. Log lines are shared
// through m_host, so they are cleared before each random round.
class MalformedMovies : public swftest::MovieFixture {};

// Every kind of tag the movie loaders read.
SwfWriter richMovie() {
    const RgbImage picture = testPattern(24, 16);
    const Bytes jpeg = encodeJpeg(picture, 85);
    const SplitJpeg split = encodeSplitJpeg(picture, 85);
    SwfWriter movie;
    movie.setFrameCount(2);
    movie.addTag(kTagFileAttributes, fileAttributesBody(0x18));
    // Two table colours of 3 bytes, then 3 rows of 5 indices padded to 8 bytes: 6 + 24 = 30 bytes.
    movie.addTag(kTagDefineBitsLossless, losslessBody(1, 3, 5, 3, Bytes(2 * 3 + 8 * 3, 1), 2));
    movie.addTag(kTagDefineBitsLossless2, losslessBody(2, 5, 4, 4, Bytes(64, 0x40)));
    // The shared tables come before the DefineBits image, which was split from them and cannot be
    // decoded without them.
    movie.addTag(kTagJpegTables, split.tables);
    movie.addTag(kTagDefineBits, jpegBody(3, split.image));
    movie.addTag(kTagDefineBitsJpeg2, jpegBody(4, jpeg));
    movie.addTag(kTagDefineBitsJpeg3, jpeg3Body(5, jpeg, Bytes(24 * 16, 0x80)));
    movie.addTag(kTagNativeImage, nativeImageBody(6, 2, 2, true, Bytes(16, 9)));
    movie.addTag(kTagExportAssets, exportBody({{1, "one"}, {5, "five"}}));
    movie.addTag(kTagImportAssets, importBody("absent.swf", {{9, "x"}}));
    movie.addTag(kTagSymbolClass, symbolClassBody({{2, "a.B"}, {0, "Main"}}));
    movie.addTag(kTagDoAbc, doAbcBody(1, "abc", Bytes(40, 0x11)));
    movie.addTag(kTagDefineSceneAndFrameLabelData, sceneAndFrameLabelBody({{0, "s"}}, {{1, "l"}}));
    movie.addTag(kTagFrameLabel, frameLabelBody("start"));
    movie.addTag(kTagDefineFontName, fontNameBody(7, "F", "n"));
    movie.addShowFrame();
    movie.addTag(kTagMetadata, frameLabelBody("<rdf/>"));
    movie.addShowFrame();
    movie.addEnd();
    return movie;
}

}  // namespace

TEST_F(MalformedMovies, CutAndCorruptedMoviesReadToAnEnd) {
    const SwfWriter movie = richMovie();
    const std::vector<std::vector<uint8_t>> originals = {movie.fws(), movie.cws()};
    smart_ptr<MovieDefImpl> whole = load(originals[0]);
    ASSERT_TRUE(whole);
    // Ids 1 to 6 are the two lossless images, the three JPEG kinds and the native image. This
    // proves the undamaged movie loads fully before copies of it are broken.
    EXPECT_EQ(6, whole->getBitmapCharacters().size());

    // The fixed seed repeats the same sequence on each run, so the round number printed by a
    // failure is enough to find it again.
    std::mt19937 random(14);
    for (int round = 0; round < 400; ++round) {
        // Parity picks the form and the remainder by 3 picks the damage, so both forms get both
        // kinds: round 0 cuts the plain file, round 3 the compressed one.
        std::vector<uint8_t> bytes = originals[size_t(round) % 2];
        if (round % 3 == 0) {
            // The new size runs from 8 to one less than the original, so the signature and length
            // field stay and at least one byte is lost.
            bytes.resize(8 + random() % (bytes.size() - 8));
        } else {
            const int flips = 1 + static_cast<int>(random() % 6);
            // The mask runs from 1 to 255, because XOR with 0 would leave the byte as it was.
            for (int i = 0; i < flips; ++i) bytes[8 + random() % (bytes.size() - 8)] ^= static_cast<uint8_t>(1 + random() % 255);
        }
        m_host.clearLines();
        smart_ptr<MovieDefImpl> def = load(bytes);
        // Cut inside the frame rectangle, rate or count, the file is no movie.
        if (!def && logged("ends inside its frame rectangle, rate or count")) continue;
        // A null definition for another reason than a cut header fails here.
        ASSERT_TRUE(def) << round;
        ASSERT_LE(def->getLoadedBytes(), def->getFileBytes()) << round;
        // The result is not checked: building the list from whatever labels survived just has to
        // return.
        def->getCurrentLabels();
    }
}

TEST_F(MalformedMovies, LyingLengthsAndCountsStayInsideTheirTags) {
    struct Case {
        const char* name;
        int code;
        Bytes body;
    };
    SwfBitWriter hugeCounts;
    hugeCounts.writeVU32(0xFFFFFFFF);
    SwfBitWriter hugeJpeg3;
    hugeJpeg3.writeU16(1);
    // The offset to the alpha data is close to the top of 32 bits, so adding 16 or more to it
    // wraps round to a small number that could pass a careless bounds check.
    hugeJpeg3.writeU32(0xFFFFFFF0);
    hugeJpeg3.writeBytes({0xFF, 0xD8, 0xFF});
    // Each body promises more than it has: the export table says 65535 entries and holds one, and
    // the 1024 by 1024 image has three bytes of data.
    const Case cases[] = {
        {"scene count", kTagDefineSceneAndFrameLabelData, hugeCounts.bytes()},
        {"export count", kTagExportAssets, {0xFF, 0xFF, 1, 0, 'a', 0}},
        {"symbol count", kTagSymbolClass, {0xFF, 0xFF}},
        {"JPEG3 alpha offset", kTagDefineBitsJpeg3, hugeJpeg3.bytes()},
        {"native length", kTagNativeImage, nativeImageBody(1, 65535, 65535, true, {1}, 0xFFFFFFFF)},
        {"lossless table", kTagDefineBitsLossless2, losslessBody(1, 3, 1024, 1024, {1, 2, 3}, 256)},
        {"zlib garbage", kTagDefineBitsLossless, {1, 0, 5, 4, 0, 4, 0, 0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SwfWriter movie;
        movie.addTag(c.code, c.body);
        movie.addTag(kTagFrameLabel, frameLabelBody("after"));
        movie.addShowFrame();
        movie.addEnd();
        for (const std::vector<uint8_t>& bytes : {movie.fws(), movie.cws()}) {
            smart_ptr<MovieDefImpl> def = load(bytes);
            ASSERT_TRUE(def) << c.name;
            int frame = -1;
            // The label is found if the loader left the stream at the end of the bad tag, however
            // much that tag claimed.
            EXPECT_TRUE(def->getLabeledFrame(StringI("after"), &frame)) << c.name;
        }
    }
}
