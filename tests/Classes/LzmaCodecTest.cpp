#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Classes/LzmaCodec.h"

namespace {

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
    backLen = back.size();
    EXPECT_EQ(LzmaUncompress(reinterpret_cast<unsigned char*>(&back[0]), &backLen, packed.data(), &cut, props, 5), 6);
}

TEST(LzmaCodecTest, OutputThatDoesNotFitFails) {
    std::mt19937 rng(7);
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    std::vector<unsigned char> out(noise.size());
    size_t outLen = out.size(), propsSize = 5;
    unsigned char props[5];
    int rc = LzmaCompress(out.data(), &outLen, reinterpret_cast<const unsigned char*>(noise.data()), noise.size(),
                          props, &propsSize, 5, 0, -1, -1, -1, -1, -1);
    EXPECT_NE(rc, 0);  // random bytes do not shrink
}
