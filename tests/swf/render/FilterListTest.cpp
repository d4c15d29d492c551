// The FILTERLIST record: the filters kept and their parameters, the filters read past,
// and where reading stops.

#include <gtest/gtest.h>

#include "swf/core/Stream.h"
#include "swf/render/Effect.h"
#include "swf/render/FilterList.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/SwfBytes.h"

using namespace swf;
using namespace testsupport;

namespace {

// Writes FILTERLIST records as bytes, has readFilterList parse them into an Effect, and checks
// both the filters kept and how far the stream moved. The position matters as much as the filters:
// a record skipped by the wrong length would shift whatever follows it. Most cases read a bare
// list with no tag around it, while the case about the tag's end opens a real tag first.
struct ReadList {
    Effect effect;
    int position = 0;
};

// No tag is opened, so the position afterwards is simply the number of list bytes consumed, ready
// to compare with the size of the list.
ReadList readList(const Bytes& bytes) {
    swftest::MemoryFile file(bytes);
    Stream stream(file.get(), false);
    ReadList result;
    readFilterList(&stream, result.effect);
    result.position = stream.getPosition();
    return result;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Four different values, so channels stored in the wrong order show up; the record holds red
// first, the filter blue first.
const uint8_t kRgba[4] = {0x11, 0x22, 0x33, 0x44};

TEST(FilterListTest, KeptFiltersAndTheirParameters) {
    // Four rows of five: four multipliers, then an offset. Index 4 is the red offset and 19 the
    // alpha offset, and offsets are divided by 256, so 128 reads as 0.5 and -256 as -1.
    float matrix[20] = {};
    matrix[0] = 1;
    matrix[4] = 128;
    matrix[6] = 2;  // green from green
    matrix[19] = -256;
    // Radii, angle and distance are 16.16 fixed point (1 << 15 is 0.5) and strength is 8.8 (0x0180
    // is 1.5). The flag byte 0xA3 is 101 00011 in bits: inner set, knockout clear, composite set,
    // then 3 passes. 0x45 is 010 00101: knockout alone, 5 passes.
    const Bytes list = filterList({blurFilter(4 << 16, 2 << 16, 1), dropShadowFilter(kRgba, 1 << 16, 3 << 16, 1 << 15, 5 << 16, 0x0180, 0xA3),
                                   glowFilter(kRgba, 6 << 16, 7 << 16, 0x0200, 0x45), colorMatrixFilter(matrix)});
    const ReadList read = readList(list);
    EXPECT_EQ(read.position, static_cast<int>(list.size()));
    const array<Filter>& filters = read.effect.m_filters;
    ASSERT_EQ(filters.size(), 4);

    EXPECT_EQ(filters[0].m_kind, Filter::BLUR);
    EXPECT_FLOAT_EQ(filters[0].m_blurX, 4.0f);
    EXPECT_FLOAT_EQ(filters[0].m_blurY, 2.0f);
    EXPECT_EQ(filters[0].m_blurPasses, 1);

    const Filter& shadow = filters[1];
    EXPECT_EQ(shadow.m_kind, Filter::DROP_SHADOW);
    EXPECT_EQ(shadow.m_shadow.color[0], 0x33);  // blue, green, red, alpha
    EXPECT_EQ(shadow.m_shadow.color[1], 0x22);
    EXPECT_EQ(shadow.m_shadow.color[2], 0x11);
    EXPECT_EQ(shadow.m_shadow.color[3], 0x44);
    EXPECT_FLOAT_EQ(shadow.m_blurX, 1.0f);
    EXPECT_FLOAT_EQ(shadow.m_blurY, 3.0f);
    EXPECT_FLOAT_EQ(shadow.m_shadow.angle, 0.5f);
    EXPECT_FLOAT_EQ(shadow.m_shadow.distance, 5.0f);
    EXPECT_FLOAT_EQ(shadow.m_shadow.strength, 1.5f);
    EXPECT_EQ(shadow.m_shadow.flags, 0xA3);
    EXPECT_TRUE(shadow.m_shadow.inner);
    EXPECT_FALSE(shadow.m_shadow.knockout);
    EXPECT_TRUE(shadow.m_shadow.compositeSource);
    EXPECT_EQ(shadow.m_shadow.passes, 3);

    const Filter& glow = filters[2];
    EXPECT_EQ(glow.m_kind, Filter::GLOW);
    EXPECT_EQ(glow.m_glow.color[0], 0x33);
    EXPECT_FLOAT_EQ(glow.m_blurX, 6.0f);
    EXPECT_FLOAT_EQ(glow.m_blurY, 7.0f);
    // The record's 5 passes go to m_glow.passes; m_blurPasses is a separate field and stays 1.
    EXPECT_EQ(glow.m_blurPasses, 1);
    EXPECT_FLOAT_EQ(glow.m_glow.strength, 2.0f);
    EXPECT_FALSE(glow.m_glow.inner);
    EXPECT_TRUE(glow.m_glow.knockout);
    EXPECT_FALSE(glow.m_glow.compositeSource);
    EXPECT_EQ(glow.m_glow.passes, 5);

    const Filter& colours = filters[3];
    EXPECT_EQ(colours.m_kind, Filter::COLOR_MATRIX);
    EXPECT_FLOAT_EQ(colours.m_colorMatrix.multipliers[0], 1.0f);
    EXPECT_FLOAT_EQ(colours.m_colorMatrix.offsets[0], 0.5f);
    // Input green (1) into output green (1) at 1 * 4 + 1.
    EXPECT_FLOAT_EQ(colours.m_colorMatrix.multipliers[5], 2.0f);
    EXPECT_FLOAT_EQ(colours.m_colorMatrix.offsets[3], -1.0f);
    EXPECT_FLOAT_EQ(colours.m_blurX, 0.0f);
}

TEST(FilterListTest, DroppedFiltersAreReadPastInStep) {
    float identity[20] = {};
    // The diagonal of a four by five matrix. Index 18 lands in multipliers[15], the last
    // multiplier, so a skip that is off by a byte would spoil the checks.
    identity[0] = identity[6] = identity[12] = identity[18] = 1;
    const struct {
        const char* what;
        Bytes dropped;
    } cases[] = {
        {"bevel", bevelFilter()},
        {"gradient glow of 2 colours", gradientFilter(4, 2)},
        {"gradient bevel of 3 colours", gradientFilter(7, 3)},
        {"convolution 3 x 2", convolutionFilter(3, 2)},
    };
    // Pins the writer's own size, so that writer and reader can't agree on a wrong length: after
    // the kind byte come 1 for the count, 8 for colours, 2 for ratios, 16 for radii, angle and
    // distance, 2 for strength and 1 for flags, 30 in all.
    EXPECT_EQ(gradientFilter(4, 2).size(), 1u + 30u);
    for (const auto& c : cases) {
        const Bytes list = filterList({c.dropped, colorMatrixFilter(identity)});
        const ReadList read = readList(list);
        ASSERT_EQ(read.effect.m_filters.size(), 1) << c.what;
        EXPECT_EQ(read.effect.m_filters[0].m_kind, Filter::COLOR_MATRIX) << c.what;
        EXPECT_FLOAT_EQ(read.effect.m_filters[0].m_colorMatrix.multipliers[15], 1.0f) << c.what;
        EXPECT_EQ(read.position, static_cast<int>(list.size())) << c.what;
    }
}

TEST(FilterListTest, UnknownFilterEndsTheList) {
    // A count of 2, then kind 9. The length of an unknown filter can't be known, so the
    // well-formed blur behind it must not be read, and the stream stays after those two bytes.
    const Bytes list = concat({Bytes{2, 9}, blurFilter(1 << 16, 1 << 16, 1)});
    const ReadList read = readList(list);
    EXPECT_EQ(read.effect.m_filters.size(), 0);
    EXPECT_EQ(read.position, 2);
}

TEST(FilterListTest, ReadingStopsAtTheEndOfTheTag) {
    // A count of 200 in a tag that holds one blur, with more blurs after the tag.
    Bytes body = filterList({blurFilter(1 << 16, 1 << 16, 1)});
    body[0] = 200;
    // The blurs behind the tag are valid, so a reader that trusted the count would return more
    // than one filter instead of failing visibly.
    const Bytes file = concat({SwfWriter::tagBytes(70, body), blurFilter(2 << 16, 2 << 16, 1), blurFilter(3 << 16, 3 << 16, 1)});
    swftest::MemoryFile memory(file);
    Stream stream(memory.get(), false);
    // Opening the tag is what gives the stream an end to stop at.
    stream.openTag();
    Effect effect;
    readFilterList(&stream, effect);
    EXPECT_EQ(effect.m_filters.size(), 1);
}

TEST(FilterListTest, AppendsToTheFiltersThereAre) {
    swftest::MemoryFile file(filterList({blurFilter(1 << 16, 1 << 16, 2)}));
    Stream stream(file.get(), false);
    Effect effect;
    // A default filter already in the list must keep index 0, with the blur read from the record
    // following at index 1.
    effect.m_filters.push_back(Filter());
    readFilterList(&stream, effect);
    ASSERT_EQ(effect.m_filters.size(), 2);
    EXPECT_EQ(effect.m_filters[1].m_blurPasses, 2);
}

}  // namespace
