// Render caches: how glyph quads merge into batches, entries that refer to display
// objects, the staleness flags, the glyph caches' check against the atlases, and on real
// GL a replay against drawing the same quads directly.

#include <gtest/gtest.h>

#include <vector>

#include "swf/core/PlayerContext.h"
#include "swf/render/RenderCache.h"
#include "swf/render/TextureCache.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"
#include "tests/support/Files.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/swf/GlesStage.h"
#include "tests/swf/render/GlesTestDrawing.h"

using namespace swf;

namespace {

// Records quads and display objects into render caches, then reads the entries back or replays
// them through the GLES2 handler. The plain tests need no graphics context. Those on
// GlesReplayTest draw between beginFrame and endFrame and judge the result by pixels or by the
// batcher's vertex count. The dirty flags tie recording to replay: clear raises them, and a replay
// with an owner lowers the matrix and colour ones. Glyph atlases reach the code under test through
// the player's context, so a test attaches them first and detaches them before they go out of
// scope.
const uint16_t kQuad[6] = {0, 1, 2, 1, 2, 3};

// A glyph quad's corners in the order top-left, top-right, bottom-left, bottom-right.
struct Quad {
    // This corner order belongs to kQuad: triangles 0-1-2 and 1-2-3 share the diagonal from
    // top-right to bottom-left and so fill the rectangle without overlapping.
    vector3df positions[4];
    vector2df texCoords[4];
    Quad(float x0, float y0, float x1, float y1) {
        positions[0] = vector3df(x0, y0, 0);
        positions[1] = vector3df(x1, y0, 0);
        positions[2] = vector3df(x0, y1, 0);
        positions[3] = vector3df(x1, y1, 0);
        texCoords[0] = vector2df(0, 0);
        texCoords[1] = vector2df(1, 0);
        texCoords[2] = vector2df(0, 1);
        texCoords[3] = vector2df(1, 1);
    }
};

void recordQuad(RenderCache& cache, BitmapInfo* bitmap, const Quad& quad, const Color& colour) {
    // The indices passed in count from the quad's own first corner; shifting them for a merged
    // batch is left to the cache.
    cache.record(bitmap, quad.positions, quad.texCoords, colour, 4, kQuad, 6);
}

}  // namespace

TEST(RenderCacheTest, QuadsOfOneBitmapAndColourMergeWithRebasedIndicesAndAnotherColourStartsAnEntry) {
    RenderCache cache;
    // An invented address is enough because recording has only to compare bitmap pointers; reading
    // through this one would crash the test.
    BitmapInfo* atlas = reinterpret_cast<BitmapInfo*>(0x10);
    const Color white(255, 255, 255, 255);
    recordQuad(cache, atlas, Quad(0, 0, 10, 10), white);
    recordQuad(cache, atlas, Quad(10, 0, 20, 10), white);
    ASSERT_EQ(cache.getEntryCount(), 1);
    const RenderCache::Entry& batch = cache.getEntry(0);
    EXPECT_EQ(batch.m_kind, RenderCache::GLYPH_BATCH);
    EXPECT_EQ(batch.m_vertexCount, 8);
    EXPECT_EQ(batch.m_indexCount, 12);
    const std::vector<uint16_t> indices(cache.getIndices().begin(), cache.getIndices().end());
    // The second quad's indices are raised by the 4 vertices already in the batch, so 0, 1, 2, 1,
    // 2, 3 becomes 4, 5, 6, 5, 6, 7.
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7}));

    // This quad differs from the batch in colour alone and the next one differs from this in
    // bitmap alone, so either difference is shown to start an entry.
    recordQuad(cache, atlas, Quad(20, 0, 30, 10), Color(255, 0, 0, 255));
    recordQuad(cache, reinterpret_cast<BitmapInfo*>(0x20), Quad(30, 0, 40, 10), Color(255, 0, 0, 255));
    ASSERT_EQ(cache.getEntryCount(), 3);
    EXPECT_EQ(cache.getEntry(1).m_firstVertex, 8);
    EXPECT_EQ(cache.getEntry(1).m_firstIndex, 12);
    // A new entry's indices stay relative to its own first vertex.
    EXPECT_EQ(cache.getIndices()[12], 0);
    // The first entry holds 8 vertices and the second 4, which puts the third at 12.
    EXPECT_EQ(cache.getEntry(2).m_firstVertex, 12);

    // Lowered first, so that the check of isDirty below can only pass if clear raises the flag
    // again.
    cache.setDirty(false);
    cache.clear();
    EXPECT_EQ(cache.getEntryCount(), 0);
    EXPECT_EQ(cache.getPositions().size(), 0);
    EXPECT_TRUE(cache.isDirty());
    EXPECT_TRUE(cache.isMatrixDirty());
    EXPECT_TRUE(cache.isColorDirty());
}

TEST(RenderCacheTest, ObjectEntriesCarryWhiteAndAnIndexIntoTheCharacters) {
    RenderCache cache;
    cache.recordDisplayCallback(nullptr);
    cache.recordBufferedText(nullptr);
    ASSERT_EQ(cache.getEntryCount(), 2);
    EXPECT_EQ(cache.getEntry(0).m_kind, RenderCache::DISPLAY_CALLBACK);
    EXPECT_EQ(cache.getEntry(1).m_kind, RenderCache::BUFFERED_TEXT);
    // Both recorded characters are null, yet the second gets slot 1: equal characters are not
    // folded into one.
    EXPECT_EQ(cache.getEntry(1).m_character, 1);
    EXPECT_EQ(cache.getEntry(1).m_color.m_r, 255);
    EXPECT_EQ(cache.getEntry(1).m_transformedColor.m_a, 255);
    EXPECT_EQ(cache.getCharacter(cache.getEntry(0)), nullptr);
}

namespace {

// A movie of one empty frame on the GLES2 back end, whose root clip owns caches.
class GlesReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes the test body be skipped, so no test draws without a
        // context.
        if (!stage.ready()) GTEST_FAIL() << "no GLES2 context";
        testsupport::SwfWriter movie;
        // The frame rectangle is in twips, 20 to a pixel, which gives a stage of 200 by 200
        // pixels.
        movie.setFrameRect(0, 200 * 20, 0, 200 * 20);
        movie.addShowFrame();
        movie.addEnd();
        const std::string path = dir.file("movie.swf");
        testsupport::writeFile(path, movie.fws());
        player = new Player();
        root = player->loadFile(path.c_str());
        ASSERT_TRUE(root);
    }
    void TearDown() override {
        // The root is released before the player that loaded it.
        root = nullptr;
        player = nullptr;
    }
    Character* owner() const { return root->getRootMovie(); }

    // Members are destroyed in reverse order, so the stage declared first outlasts the folder and
    // both pointers.
    testsupport::GlesStage stage;
    testsupport::TempDir dir;
    smart_ptr<Player> player;
    smart_ptr<Root> root;
};

}  // namespace

TEST_F(GlesReplayTest, AReplayDrawsWhatDrawingTheQuadsDirectlyDraws) {
    smart_ptr<BitmapInfo> atlas = glestest::rgbaBitmap(2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
    const Color tint(255, 255, 255, 255);
    RenderCache cache;
    const Quad quads[2] = {Quad(10, 10, 50, 30), Quad(60, 40, 100, 60)};
    for (const Quad& quad : quads) recordQuad(cache, atlas.get_ptr(), quad, tint);
    // The owner sits 20 pixels right of the origin and at half alpha.
    Matrix moved;
    // m02 is the x translation: the first quad, recorded from x 10 to 50, appears from 30 to 70,
    // and the second from 80 to 120.
    moved.m02 = 20;
    CxForm faded;
    faded.m_[CxForm::ALPHA][CxForm::MULT] = 0.5f;
    owner()->setMatrix(moved);
    owner()->setCxForm(faded);

    stage.beginFrame();
    stage.handler()->draw(&cache, owner());
    stage.endFrame();
    // Replaying with an owner has taken over its matrix and colour transform, which settles both
    // flags.
    EXPECT_FALSE(cache.isMatrixDirty());
    EXPECT_FALSE(cache.isColorDirty());
    const std::vector<uint8_t> replayed = stage.pixels();

    stage.beginFrame();
    // The replay applies the owner's colour transform itself, while drawBitmap takes a finished
    // colour, so the tint is transformed beforehand.
    const Color halfAlpha = faded.transform(tint);
    for (const Quad& quad : quads) {
        stage.handler()->drawBitmap(moved, atlas.get_ptr(),
                                    glestest::rect(quad.positions[0].x, quad.positions[3].x, quad.positions[0].y,
                                                   quad.positions[3].y),
                                    glestest::rect(0, 1, 0, 1), halfAlpha);
    }
    stage.endFrame();
    EXPECT_TRUE(replayed == stage.pixels());
    // Two blank frames would also compare equal; this point lies inside the moved first quad and
    // proves that something was drawn.
    EXPECT_NE(stage.pixel(35, 20), (std::vector<int>{0, 0, 0, 255}));
    // Between the two quads nothing was drawn.
    EXPECT_EQ(stage.pixel(75, 35), (std::vector<int>{0, 0, 0, 255}));
}

TEST_F(GlesReplayTest, AReplayWithoutOwnerLeavesTheFlagsAndOneOfCallbacksDrawsNothing) {
    smart_ptr<BitmapInfo> atlas = glestest::plainBitmap(1, 1, Color(0, 255, 0, 255));
    RenderCache glyphs;
    recordQuad(glyphs, atlas.get_ptr(), Quad(0, 0, 10, 10), Color(255, 255, 255, 255));
    RenderCache callbacks;
    callbacks.recordDisplayCallback(owner());
    stage.beginFrame();
    stage.handler()->draw(&callbacks, owner());
    // Read before the glyph cache is drawn, so the zero speaks for the callback entry alone.
    EXPECT_EQ(stage.batcher().m_vertexCount, 0);
    stage.handler()->draw(&glyphs, nullptr);
    // With no owner there is no matrix or colour to take over, so the flags stay up for a later
    // replay that has one.
    EXPECT_TRUE(glyphs.isMatrixDirty());
    EXPECT_TRUE(glyphs.isColorDirty());
    // Counted before the frame ends. The quad has 4 corners but takes 6 vertices here, one for
    // each index.
    EXPECT_EQ(stage.batcher().m_vertexCount, 6);
    stage.endFrame();
    EXPECT_EQ(stage.pixel(5, 5), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(callbacks.getCharacter(callbacks.getEntry(0)), owner());
}

TEST_F(GlesReplayTest, AGlyphCacheIsStaleOnceAfterEitherAtlasHandedOutARegion) {
    PlayerContext* context = player->getContext();
    ASSERT_NE(context, nullptr);
    GlyphRenderCache cache;
    // Without atlases only the cache's own flag counts.
    EXPECT_FALSE(cache.isValid(owner()));
    cache.setDirty(false);
    EXPECT_TRUE(cache.isValid(owner()));

    TextureCache glyphs(16, 16, 1, false, "glyphs");
    TextureCache bitmapGlyphs(16, 16, 4, false, "bitmap glyphs");
    context->setGlyphAtlases(&glyphs, &bitmapGlyphs);
    glyphs.takeStamp();
    EXPECT_FALSE(cache.isValid(owner()));
    // The failed check raises the cache's own flag too, so the caller has to record again and
    // lower it.
    EXPECT_TRUE(cache.isDirty());
    cache.setDirty(false);  // recorded again
    EXPECT_TRUE(cache.isValid(owner()));
    bitmapGlyphs.takeStamp();
    EXPECT_FALSE(cache.isValid(owner()));
    // Nothing was recorded in between, yet the second answer is true: a change of stamp is
    // reported once, and a caller must act on the first false.
    EXPECT_TRUE(cache.isValid(owner()));
    // The context outlives this test body and would otherwise keep pointers to two destroyed
    // locals.
    context->setGlyphAtlases(nullptr, nullptr);
}

TEST_F(GlesReplayTest, AFlushUploadsTheAtlasesWrittenSinceTheLastDraw) {
    PlayerContext* context = player->getContext();
    TextureCache atlas(16, 16, 4, false, "atlas");
    BitmapInfo* atlasBitmap = atlas.getBitmap();
    ASSERT_NE(atlasBitmap, nullptr);
    context->setGlyphAtlases(&atlas, nullptr);
    // The handler is given the context because that is where the atlas was attached.
    stage.handler()->setContext(context);

    stage.beginFrame();
    atlasBitmap->layout();
    uint8_t* pixels = atlas.lock();
    ASSERT_NE(pixels, nullptr);
    for (int i = 0; i < 16 * 16; ++i) {
        // Only the green and alpha bytes are written, so the pixel expected below also relies on
        // red and blue starting at 0.
        pixels[i * 4 + 1] = 255;  // opaque green
        pixels[i * 4 + 3] = 255;
    }
    stage.handler()->drawBitmap(Matrix::identity, atlasBitmap, glestest::rect(0, 20, 0, 20),
                                glestest::rect(0, 1, 0, 1), Color(255, 255, 255, 255));
    stage.endFrame();
    // The test never unlocks the atlas; the flush has uploaded the written pixels and given up the
    // lock.
    EXPECT_EQ(atlas.getLockedPixels(), nullptr);
    EXPECT_EQ(stage.pixel(10, 10), (std::vector<int>{0, 255, 0, 255}));
    stage.handler()->setContext(nullptr);
    context->setGlyphAtlases(nullptr, nullptr);
}
