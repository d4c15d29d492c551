// Every font tag of the conformance movies (see the README of that folder), read by the
// player's tag loaders: each record ends inside its tag, the info and align-zone tags find
// their fonts, and the fonts with glyphs get their code tables unless their glyph records
// lie out of order.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "swf/core/MovieDefImpl.h"
#include "swf/core/Stream.h"
#include "swf/core/TagLoaderRegistry.h"
#include "swf/core/TagLoaders.h"
#include "swf/render/Font.h"
#include "tests/support/ConformanceMovies.h"
#include "tests/support/Files.h"
#include "tests/support/swf/MovieFixture.h"

namespace fs = std::filesystem;
using namespace swf;

namespace {

struct TagCounts {
    int fonts[3] = {0, 0, 0};  // DefineFont, DefineFont2, DefineFont3
    int infos = 0;
    int alignZones = 0;
    std::vector<std::string> pastTheEnd;
    std::string movie;
};

TagCounts g_counts;

void checkEnd(Stream* in, int tagType) {
    const int end = in->getTagEndPosition();
    const int at = in->getPosition();
    if (at > end)
        g_counts.pastTheEnd.push_back(g_counts.movie + ": tag " + std::to_string(tagType) + " read " +
                                      std::to_string(at - end) + " bytes past its end");
}

void fontLoader(Stream* in, int tagType, MovieDefinitionSub* movie) {
    define_font_loader(in, tagType, movie);
    ++g_counts.fonts[tagType == 10 ? 0 : tagType == 48 ? 1 : 2];
    checkEnd(in, tagType);
}

void infoLoader(Stream* in, int tagType, MovieDefinitionSub* movie) {
    define_font_info_loader(in, tagType, movie);
    ++g_counts.infos;
    checkEnd(in, tagType);
}

void alignZonesLoader(Stream* in, int tagType, MovieDefinitionSub* movie) {
    define_font_alignzones(in, tagType, movie);
    ++g_counts.alignZones;
    checkEnd(in, tagType);
}

class FontConformance : public swftest::MovieFixture {
protected:
    void TearDown() override {
        for (const int code : {10, 48, 75}) register_tag_loader(code, define_font_loader);
        for (const int code : {13, 62}) register_tag_loader(code, define_font_info_loader);
        register_tag_loader(73, define_font_alignzones);
        swftest::MovieFixture::TearDown();
    }
};

}  // namespace

TEST_F(FontConformance, EveryFontTagReads) {
    const std::string dir = testsupport::conformanceDir();
    if (dir.empty()) GTEST_SKIP() << "no shared/conformance folder next to the source tree";
    ensureLoadersRegistered();
    for (const int code : {10, 48, 75}) register_tag_loader(code, fontLoader);
    for (const int code : {13, 62}) register_tag_loader(code, infoLoader);
    register_tag_loader(73, alignZonesLoader);

    g_counts = TagCounts();
    int withGlyphs = 0;
    int withCodes = 0;
    std::vector<std::string> withoutCodes;
    for (const std::string& path : testsupport::readableConformanceMovies(dir)) {
        g_counts.movie = fs::relative(path, dir).string();
        m_host.clearLines();
        smart_ptr<Player> moviePlayer = new Player();
        smart_ptr<MovieDefImpl> movie = moviePlayer->createMovie(path.c_str());
        if (!movie) continue;
        EXPECT_FALSE(logged("font definitions are not read")) << g_counts.movie;
        EXPECT_FALSE(logged("can't find font")) << g_counts.movie;
        for (auto it = movie->getFonts().begin(); it != movie->getFonts().end(); ++it) {
            Font* font = it->second.get_ptr();
            if (font->getGlyphCount() == 0) continue;
            ++withGlyphs;
            // Every glyph of a font with outlines has its shape, and its codes are read.
            for (int i = 0; i < font->getGlyphCount(); ++i)
                EXPECT_NE(nullptr, font->getGlyphByIndex(i)) << g_counts.movie << " font " << it->first;
            if (font->getCodeTableSize() > 0)
                ++withCodes;
            else
                withoutCodes.push_back(g_counts.movie);
        }
    }
    for (const std::string& problem : g_counts.pastTheEnd) ADD_FAILURE() << problem;
    EXPECT_GT(g_counts.fonts[1] + g_counts.fonts[2], 100);
    // Glyph records stored out of the offset table's order do not end at the code table:
    // such a font keeps its outlines without codes.
    EXPECT_EQ((std::vector<std::string>{"avm1/define_font_glyph_table_order/test.swf",
                                        "avm1/define_font_glyph_table_overlap/test.swf"}),
              withoutCodes);
    EXPECT_EQ(withGlyphs, withCodes + int(withoutCodes.size()));
    std::printf("%d DefineFont, %d DefineFont2 and %d DefineFont3 tags, %d info and %d align-zone tags read; "
                "%d fonts with glyphs, %d with code tables\n",
                g_counts.fonts[0], g_counts.fonts[1], g_counts.fonts[2], g_counts.infos, g_counts.alignZones,
                withGlyphs, withCodes);
}
