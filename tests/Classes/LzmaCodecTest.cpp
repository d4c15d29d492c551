/*
 * Packs generated data in memory and unpacks it again, with whole and shortened streams, into
 * fixed and growing buffers. The five property bytes are kept apart from the packed stream, so
 * each decoding call must get the ones its compression produced. Lengths are passed by pointer and
 * carry the room or input size in and the amount used out, so they are set again before reuse.
 */
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Classes/LzmaCodec.h"

namespace {

// Returns the packed stream cut to its real length and fills props for the decoder. The 64 spare
// bytes leave room for overhead when a text barely shrinks.
std::vector<unsigned char> compress(const std::string& text, unsigned char props[5]) {
    std::vector<unsigned char> out(text.size() + 64);
    size_t outLen = out.size(), propsSize = 5;
    int rc = LzmaCompress(out.data(), &outLen, reinterpret_cast<const unsigned char*>(text.data()), text.size(), props,
                          &propsSize, 5, 0, -1, -1, -1, -1, -1);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(propsSize, 5u);
    out.resize(outLen);
    return out;
}

}  // namespace

TEST(LzmaCodecTest, RoundTripAndShortInput) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i % 17) + "\n";
    unsigned char props[5];
    std::vector<unsigned char> packed = compress(text, props);
    EXPECT_LT(packed.size(), text.size() / 4);

    std::string back(text.size(), '\0');
    size_t backLen = back.size(), srcLen = packed.size();
    EXPECT_EQ(LzmaUncompress(reinterpret_cast<unsigned char*>(&back[0]), &backLen, packed.data(), &srcLen, props, 5), 0);
    EXPECT_EQ(backLen, text.size());
    EXPECT_EQ(back, text);

    // A stream cut short reports the SDK's input-end code.
    size_t cut = packed.size() / 2;
    // The first decoding wrote its result length here, so the full capacity is restored.
    backLen = back.size();
    EXPECT_EQ(LzmaUncompress(reinterpret_cast<unsigned char*>(&back[0]), &backLen, packed.data(), &cut, props, 5), 6);
}

TEST(LzmaCodecTest, OutputThatDoesNotFitFails) {
    std::mt19937 rng(7);
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    // Exactly as large as the input, without the helper's spare bytes, so the packed noise cannot
    // fit.
    std::vector<unsigned char> out(noise.size());
    size_t outLen = out.size(), propsSize = 5;
    unsigned char props[5];
    int rc = LzmaCompress(out.data(), &outLen, reinterpret_cast<const unsigned char*>(noise.data()), noise.size(),
                          props, &propsSize, 5, 0, -1, -1, -1, -1, -1);
    EXPECT_NE(rc, 0);  // random bytes do not shrink
}

TEST(LzmaCodecTest, GrowingOutputFollowsTheDataNotTheDeclaredSize) {
    std::string text;
    std::mt19937 random(5);
    for (int i = 0; i < 300000; ++i) text += static_cast<char>('a' + random() % 4);
    unsigned char props[5];
    std::vector<unsigned char> packed = compress(text, props);
    // A produced value of 0 means the output length is not checked for that row, not that nothing
    // comes out.
    struct Case {
        const char* name;
        size_t maxLen, srcLen;
        int rc;
        size_t produced;
    } cases[] = {
        {"exactly the data", text.size(), packed.size(), 0, text.size()},
        {"a limit below the data stops there", 1000, packed.size(), 0, 1000},
        // Without an end mark the decoder asks for more after the data.
        {"256 MiB declared over 300 kB", 256u << 20, packed.size(), 6, text.size()},
        {"cut short", text.size(), packed.size() / 2, 6, 0},
    };
    // In the size check below, twice the text is 600000 bytes, less than 1 MiB, so the limit is
    // 1048576 bytes even for the row that declares 256 MiB.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned char* out = nullptr;
        size_t produced = 0, srcLen = c.srcLen;
        int rc = LzmaUncompressGrowing(&out, &produced, c.maxLen, packed.data(), &srcLen, props, 5);
        EXPECT_EQ(rc, c.rc);
        if (c.produced) {
            EXPECT_EQ(produced, c.produced);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(out), produced), text.substr(0, produced));
        }
        // Never more than twice what arrived, whatever was declared.
        EXPECT_LE(malloc_usable_size(out), std::max<size_t>(2 * text.size(), 1 << 20));
        // The caller owns the block after failed calls too; if none was allocated, out is still
        // null and free does nothing.
        std::free(out);
    }
}
