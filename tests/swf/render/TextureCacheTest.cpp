// The atlas allocator under the glyph atlases: region sizes, first-fit splitting of the
// free list, eviction of the oldest filled region, keys, locking and uploads.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "swf/core/PlayerContext.h"
#include "swf/core/Rect.h"
#include "swf/render/TextureCache.h"
#include "tests/support/swf/MovieFixture.h"

using namespace swf;

namespace {

typedef TextureCache::region Region;

class Atlas : public swftest::MovieFixture {};

std::string describe(const TextureCache& atlas, const Region* r) {
    return std::to_string(r->m_width) + "x" + std::to_string(r->m_height) + "@" +
           std::to_string(atlas.getCellIndex(r));
}

std::vector<std::string> freeList(const TextureCache& atlas) {
    std::vector<std::string> out;
    for (const Region* r : atlas.getFreeRegions()) out.push_back(describe(atlas, r));
    return out;
}

std::string bounds(const TextureCache& atlas, const Region* r) {
    Rect out;
    atlas.getRegionBounds(r, out);
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g,%g,%g", out.m_x_min, out.m_x_max, out.m_y_min, out.m_y_max);
    return text;
}

// A region filled the way the atlas users do: stamped, then entered under its key.
Region* fill(TextureCache& atlas, int code, int width, int height) {
    TextureCache::getRegionSizeRequirement(width, height);
    Region* r = atlas.findAvailableRegion(width, height);
    if (!r) return nullptr;
    r->m_stamp = atlas.takeStamp();
    atlas.addRegion(TextureCache::key(nullptr, uint32_t(code), 0), r);
    return r;
}

}  // namespace

TEST(TextureCacheSizes, RequestsRoundUpToWholeCells) {
    struct Case {
        int width, height, wantWidth, wantHeight;
    } cases[] = {{17, 5, 32, 16}, {0, 0, 16, 16}, {16, 16, 16, 16}, {33, -4, 48, 16}, {1024, 1025, 1024, 1040}};
    for (const Case& c : cases) {
        int width = c.width;
        int height = c.height;
        TextureCache::getRegionSizeRequirement(width, height);
        EXPECT_EQ(c.wantWidth, width) << c.width << "x" << c.height;
        EXPECT_EQ(c.wantHeight, height) << c.width << "x" << c.height;
    }
}

TEST_F(Atlas, AFirstRegionSplitsTheRestToItsRightAndBelow) {
    TextureCache atlas(64, 64, 1, false, "test");
    EXPECT_EQ(std::vector<std::string>{"4x4@0"}, freeList(atlas));
    Region* r = atlas.findAvailableRegion(16, 16);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ("1x1@0", describe(atlas, r));
    EXPECT_EQ("0,16,0,16", bounds(atlas, r));
    EXPECT_EQ((std::vector<std::string>{"3x1@1", "4x3@4"}), freeList(atlas));
    EXPECT_TRUE(atlas.verifyIntegrity());

    // reset gives back the one region and starts a new stamp period.
    const uint64_t before = atlas.getUseCounter();
    atlas.reset();
    EXPECT_EQ(std::vector<std::string>{"4x4@0"}, freeList(atlas));
    EXPECT_EQ(before + 1, atlas.getUseCounter());
    EXPECT_EQ(atlas.getUseCounter(), atlas.getResetStamp());
}

TEST_F(Atlas, TheNarrowerOrShorterOfTheFittingFreeRegionsIsTaken) {
    // 5 x 10 cells: 1 x 2 leaves 4 x 2 and 5 x 8; 2 x 8 out of the 5 x 8 leaves 3 x 8.
    TextureCache atlas(80, 160, 1, false, "test");
    ASSERT_NE(nullptr, atlas.findAvailableRegion(16, 32));
    ASSERT_NE(nullptr, atlas.findAvailableRegion(32, 128));
    ASSERT_EQ((std::vector<std::string>{"4x2@1", "3x8@12"}), freeList(atlas));
    Region* r = atlas.findAvailableRegion(32, 32);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ("2x2@12", describe(atlas, r));
    EXPECT_EQ((std::vector<std::string>{"4x2@1", "1x2@14", "3x6@22"}), freeList(atlas));
    // Nothing fits 5 cells wide any more.
    EXPECT_EQ(nullptr, atlas.findAvailableRegion(80, 16));
    EXPECT_TRUE(atlas.verifyIntegrity());
}

TEST_F(Atlas, AFullAtlasGivesBackItsOldestFittingRegionAndFreesTheRemainder) {
    TextureCache atlas(32, 32, 1, false, "test");  // 2 x 2 cells
    Region* wide = fill(atlas, 'a', 32, 16);
    Region* left = fill(atlas, 'b', 16, 16);
    Region* right = fill(atlas, 'c', 16, 16);
    ASSERT_TRUE(wide && left && right);
    EXPECT_EQ(nullptr, atlas.findAvailableRegion(16, 16));
    // A hit does not refresh the stamp: 'a' stays the oldest.
    EXPECT_EQ(wide, atlas.findRegion(TextureCache::key(nullptr, 'a', 0)));

    // The oldest region that fits a whole row is 'a'; for one cell it is 'a' too, and its
    // second cell becomes free.
    Region* reused = atlas.findUsedRegion(16, 16);
    EXPECT_EQ(wide, reused);
    EXPECT_EQ("1x1@0", describe(atlas, reused));
    EXPECT_EQ(std::vector<std::string>{"1x1@1"}, freeList(atlas));
    EXPECT_EQ(nullptr, atlas.findRegion(TextureCache::key(nullptr, 'a', 0)));
    EXPECT_EQ(atlas.getUseCounter(), atlas.getResetStamp());
    EXPECT_EQ(2, atlas.getUsedRegionCount());

    // Without a fitting region in use nothing is taken back: both in use are 1 x 1.
    EXPECT_EQ(nullptr, atlas.findUsedRegion(32, 16));
    // Of two fitting regions the older one goes.
    EXPECT_EQ(left, atlas.findUsedRegion(16, 16));
    EXPECT_TRUE(atlas.verifyIntegrity());
}

TEST_F(Atlas, KeysDifferInEveryFieldAndNeverInTheirPadding) {
    TextureCache atlas(64, 64, 1, false, "test");
    int entity = 0;
    Region* plain = atlas.findAvailableRegion(16, 16);
    atlas.addRegion(TextureCache::key(&entity, 'A' | 24 << 16, 0), plain);
    // The same glyph with a glow of 2 is another entry.
    EXPECT_EQ(nullptr, atlas.findRegion(TextureCache::key(&entity, 'A' | 24 << 16, 2)));
    EXPECT_EQ(nullptr, atlas.findRegion(TextureCache::key(nullptr, 'A' | 24 << 16, 0)));
    EXPECT_EQ(nullptr, atlas.findRegion(TextureCache::key(&entity, 'B' | 24 << 16, 0)));

    // Keys built over different garbage compare and hash alike.
    alignas(TextureCache::key) unsigned char a[sizeof(TextureCache::key)];
    alignas(TextureCache::key) unsigned char b[sizeof(TextureCache::key)];
    std::memset(a, 0xA5, sizeof a);
    std::memset(b, 0x00, sizeof b);
    auto* ka = new (a) TextureCache::key(&entity, 'A' | 24 << 16, 0);
    auto* kb = new (b) TextureCache::key(&entity, 'A' | 24 << 16, 0);
    EXPECT_TRUE(*ka == *kb);
    EXPECT_EQ(TextureCache::key_hash()(*ka), TextureCache::key_hash()(*kb));
    EXPECT_EQ(plain, atlas.findRegion(*ka));
}

TEST_F(Atlas, ARequestLargerThanTheAtlasFindsNothingEvenAfterAReset) {
    TextureCache atlas(64, 64, 1, false, "test");
    EXPECT_EQ(nullptr, atlas.findAvailableRegion(80, 16));
    EXPECT_EQ(nullptr, atlas.findUsedRegion(80, 16));
    atlas.reset();
    EXPECT_EQ(nullptr, atlas.findAvailableRegion(80, 16));
    EXPECT_NE(nullptr, atlas.findAvailableRegion(64, 64));
}

TEST_F(Atlas, AnAtlasWhoseRowIsNotAPowerOfTwoCellsPlacesItsRegions) {
    TextureCache atlas(48, 32, 1, false, "test");  // 3 x 2 cells
    std::vector<std::string> placed;
    for (int i = 0; i < 6; ++i) {
        Region* r = atlas.findAvailableRegion(16, 16);
        ASSERT_NE(nullptr, r);
        placed.push_back(bounds(atlas, r));
    }
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ((std::vector<std::string>{"0,16,0,16", "0,16,16,32", "16,32,0,16", "16,32,16,32", "32,48,0,16",
                                        "32,48,16,32"}),
              placed);
    EXPECT_EQ(nullptr, atlas.findAvailableRegion(16, 16));
    EXPECT_TRUE(atlas.verifyIntegrity());
}

TEST_F(Atlas, BitmapsOfTheThreeKindsAndTheirUploadsAtTheRenderersFlush) {
    testsupport::RecordingRenderHandler* handler = testsupport::RecordingRenderHandler::current();
    ASSERT_NE(nullptr, handler);
    handler->calls.clear();
    TextureCache alpha(40, 20, 1, false, "a");
    TextureCache target(32, 32, 4, true, "b");
    TextureCache rgba(16, 16, 4, false, "c");
    EXPECT_EQ((std::vector<std::string>{"createBitmap 1 48x32 TextureCacheAlpha", "createBitmap 6 32x32 TextureCacheTarget",
                                        "createBitmap 3 16x16 TextureCacheRGBA"}),
              handler->calls);
    auto* bitmap = dynamic_cast<testsupport::RecordedBitmap*>(alpha.getBitmap());
    ASSERT_NE(nullptr, bitmap);
    ASSERT_EQ(size_t(48 * 32), bitmap->pixels().size());
    EXPECT_EQ(std::vector<uint8_t>(16 * 16 * 4, 0), dynamic_cast<testsupport::RecordedBitmap*>(rgba.getBitmap())->pixels());

    // The first lock of an empty atlas clears its pixels; a region is cleared on demand.
    const_cast<std::vector<uint8_t>&>(bitmap->pixels()).assign(48 * 32, 7);
    uint8_t* pixels = alpha.lock();
    ASSERT_EQ(bitmap->pixels().data(), pixels);
    EXPECT_EQ(std::vector<uint8_t>(48 * 32, 0), bitmap->pixels());
    Region* r = alpha.findAvailableRegion(32, 16);
    std::memset(pixels, 9, 48 * 32);
    alpha.clearRegion(r);
    EXPECT_EQ(0, pixels[0]);
    EXPECT_EQ(0, pixels[31]);
    EXPECT_EQ(9, pixels[32]);
    EXPECT_EQ(9, pixels[16 * 48]);
    EXPECT_EQ(alpha.regionPixels(r), pixels);

    PlayerContext* context = player()->getContext();
    context->setGlyphAtlases(&alpha, &rgba);
    TextureCache::unlockAll(context);
    TextureCache::unlockAll(context);
    EXPECT_EQ(1, bitmap->uploads());
    EXPECT_EQ(0, dynamic_cast<testsupport::RecordedBitmap*>(rgba.getBitmap())->uploads());
    EXPECT_FALSE(alpha.isLocked());
    TextureCache::unlockAll(nullptr);
    context->setGlyphAtlases(nullptr, nullptr);
}

TEST(TextureCacheWithoutRenderer, HasNoBitmapToLock) {
    TextureCache atlas(64, 64, 1, false, "test");
    EXPECT_EQ(nullptr, atlas.getBitmap());
    EXPECT_EQ(nullptr, atlas.lock());
    EXPECT_NE(nullptr, atlas.findAvailableRegion(16, 16));
}
