// The engine host services on the real engine and GL: CTextureManager's textures, keys,
// releases, fonts and log; the bitmaps the back end uploads (CPU copies, writable bitmaps);
// and a GL context loss handled in the shell's order, after which the renderer rebuilds
// once and draws the same frame.

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/GLProgram.h"
#include "platform/engine/GLStateCache.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Platform.h"
#include "platform/engine/TextureCache.h"
#include "swf/core/CxForm.h"
#include "swf/core/Image.h"
#include "swf/core/Matrix.h"
#include "swf/core/BitmapCharacterDef.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/host/CTextureManager.h"
#include "swf/host/TextureBitmapInfo.h"
#include "swf/runtime/BitmapInfoFactory.h"
#include "swf/runtime/Player.h"
#include "tests/support/Files.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/swf/GlesStage.h"

using namespace swf;

namespace {

// The tests make small bitmaps, draw them through the stage's render handler and read pixels back,
// casting to TextureBitmapInfo to see whether a bitmap holds CPU pixels, a texture or neither.
// Drawing drives that state, so the checks made before and after each draw depend on their order.
// The texture cache and the shared manager are process-wide, so a texture that one test leaves
// behind is visible to the next. The first texture test uses the engine without a stage, and the
// context loss test builds its own stage with a handler that counts rebuilds.
class HostServicesTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test draws without a context.
    void SetUp() override {
        if (!stage.ready()) GTEST_FAIL() << "no GLES2 context";
    }
    // A 4 x 2 PNG file; its path.
    std::string pngFile(const char* name) {
        std::vector<uint8_t> rgba(4 * 2 * 4, 200);
        const std::string path = dir.file(name);
        engine::writePng(path, rgba.data(), 4, 2);
        return path;
    }
    smart_ptr<BitmapInfo> rgbaBitmap(const Color& colour) {
        ImageRGBA image(2, 2);
        // The index walks the pixels row by row: i = 3 gives x = 3 % 2 = 1 and y = 3 / 2 = 1.
        for (int i = 0; i < 4; ++i) image.set_pixel(i % 2, i / 2, colour.m_r, colour.m_g, colour.m_b, colour.m_a);
        return render::createBitmapInfoRGBA(&image, "test");
    }
    void drawWhole(BitmapInfo* bitmap) {
        stage.beginFrame();
        // Each Rect lists both bounds of one axis before those of the other, so the bitmap covers
        // 0 to 40 both ways and the pixel (20, 20) that the tests read lies inside it. The white,
        // opaque colour leaves the bitmap's own colours as they are.
        stage.handler()->drawBitmap(Matrix::identity, bitmap, Rect(0, 40, 0, 40), Rect(0, 1, 0, 1),
                                    Color(255, 255, 255, 255));
        stage.endFrame();
    }

    testsupport::GlesStage stage;
    testsupport::TempDir dir;
};

}  // namespace

TEST(HostTexturesTest, EveryImageBecomesANewTextureUnderTheNextKey) {
    // A manager of its own on the engine alone, so that the keys start at 0.
    ASSERT_TRUE(engine::GLView::sharedView()->isReady());
    // There is no stage here to set up GL, so the context is made current before the manager
    // creates textures.
    engine::GLView::sharedView()->makeCurrent();
    CTextureManager manager;
    engine::Image image;
    const uint8_t pixels[4] = {1, 2, 3, 4};
    ASSERT_TRUE(image.initWithRawData(pixels, 1, 1));
    TextureHandle first = manager.getTexture(&image);
    TextureHandle second = manager.getTexture(&image);
    ASSERT_NE(first, nullptr);
    // The same image asked for twice gives two textures; nothing is shared by content.
    EXPECT_NE(first, second);
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    EXPECT_EQ(cache->textureForKey("_CTextureManager_0"), first);
    EXPECT_EQ(cache->textureForKey("_CTextureManager_1"), second);
    EXPECT_EQ(manager.nextKeyNumber(), 2u);
    manager.removeTexture(first);
    manager.removeTexture(second);
    EXPECT_EQ(cache->textureForKey("_CTextureManager_0"), nullptr);
    // This counts the whole cache, so it also fails if anything else in the process left a texture
    // there.
    EXPECT_EQ(cache->size(), 0u);
}

TEST_F(HostServicesTest, AReleasedTextureLeavesTheCacheOnlyWhenNoOtherHolderIsLeft) {
    CTextureManager& manager = *CTextureManager::sharedManager();
    const std::string path = pngFile("picture.png");
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    TextureInfos infos;
    TextureHandle texture = manager.getTexture(path.c_str(), infos);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(infos.m_width, 4);
    EXPECT_EQ(infos.m_height, 2);
    EXPECT_EQ(infos.m_internalWidth, 4);
    EXPECT_EQ(infos.m_internalHeight, 2);
    auto* engineTexture = static_cast<engine::Texture2D*>(texture);
    // Three holders: the cache, this caller and another one.
    engineTexture->retain();
    // Each call gives back one hold. The first takes the count from 3 to 2 and the entry stays;
    // the second takes it from 2 to 1, which leaves the cache as the sole holder, and the entry is
    // dropped.
    manager.removeTexture(texture);
    EXPECT_EQ(cache->textureForKey(path), engineTexture);
    // Two holders: the cache and the last caller.
    manager.removeTexture(texture);
    EXPECT_EQ(cache->textureForKey(path), nullptr);

    Size size;
    // A file that cannot be found gives a null handle, which callers have to check for.
    EXPECT_EQ(manager.getTexture(dir.file("missing.png").c_str(), size), nullptr);
    manager.removeTexture("anything");  // nothing to do
}

TEST_F(HostServicesTest, FontsAreTheSystemFontAndLogLinesAreWrittenLiterally) {
    CTextureManager manager;
    FontInfos font;
    FontDescriptor request;
    request.m_name = "Arial";
    EXPECT_TRUE(manager.getFont(request, font));
    EXPECT_EQ(std::string(font.m_path.c_str()), engine::Platform::systemFontPath());
    EXPECT_TRUE(font.m_loadIntoMemory);

    std::vector<std::string> lines;
    // The listener captures the local vector by reference, so it must be removed before this test
    // returns.
    const int id = engine::addLogListener([&](const std::string& line) { lines.push_back(line); });
    // The text holds conversions but no arguments come with it; used as a format string it would
    // read arguments that do not exist.
    manager.logMessage(true, "frame %d of %s");
    engine::removeLogListener(id);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "frame %d of %s");
}

TEST_F(HostServicesTest, ABitmapDropsItsPixelsAtTheFirstLayoutUnlessWritable) {
    smart_ptr<BitmapInfo> bitmap = rgbaBitmap(Color(0, 0, 255, 255));
    auto* texture = static_cast<TextureBitmapInfo*>(bitmap.get_ptr());
    ASSERT_NE(texture->getImage(), nullptr);
    EXPECT_NE(bitmap->lock(), nullptr);
    EXPECT_EQ(texture->getTexture(), nullptr);
    // The first draw creates the texture and drops the CPU copy, after which lock() has nothing to
    // hand out and returns null.
    drawWhole(bitmap.get_ptr());
    EXPECT_NE(texture->getTexture(), nullptr);
    EXPECT_EQ(texture->getImage(), nullptr);
    EXPECT_EQ(bitmap->lock(), nullptr);
    EXPECT_EQ(stage.pixel(20, 20), (std::vector<int>{0, 0, 255, 255}));
}

TEST_F(HostServicesTest, ALosslessBitmapIsDecodedOnlyWhenFirstDrawn) {
    // Two bitmaps of blue pixels (premultiplied ARGB): until one is drawn it holds neither
    // pixels nor a texture, only the tag's zlib stream.
    testsupport::SwfWriter writer;
    // Each group of four bytes is alpha, red, green, blue, so 255, 0, 0, 255 is opaque blue; four
    // groups fill the 2 x 2 bitmap.
    const testsupport::Bytes blue = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    writer.addTag(testsupport::kTagDefineBitsLossless2, testsupport::losslessBody(1, 5, 2, 2, blue));
    writer.addTag(testsupport::kTagDefineBitsLossless2, testsupport::losslessBody(2, 5, 2, 2, blue));
    writer.addShowFrame();
    writer.addEnd();
    const std::string path = dir.file("bitmaps.swf");
    testsupport::writeFile(path, writer.fws());
    smart_ptr<Player> player = new Player();
    smart_ptr<MovieDefImpl> movie = player->createMovie(path.c_str());
    ASSERT_TRUE(movie);
    // These are plain pointers to bitmaps reached through the movie, so the movie is kept in a
    // smart_ptr for the whole test.
    auto* drawn = static_cast<TextureBitmapInfo*>(movie->getBitmapCharacter(1)->getBitmapInfo());
    auto* kept = static_cast<TextureBitmapInfo*>(movie->getBitmapCharacter(2)->getBitmapInfo());
    for (TextureBitmapInfo* bitmap : {drawn, kept}) {
        // Asking for the image or the texture must not itself start the decoding, or these checks
        // would change what they measure.
        EXPECT_EQ(nullptr, bitmap->getImage());
        EXPECT_EQ(nullptr, bitmap->getTexture());
    }
    drawWhole(drawn);
    EXPECT_NE(nullptr, drawn->getTexture());
    EXPECT_EQ(nullptr, drawn->getImage());
    EXPECT_EQ(stage.pixel(20, 20), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(nullptr, kept->getImage());
    EXPECT_EQ(nullptr, kept->getTexture());
}

TEST_F(HostServicesTest, AWritableBitmapsUnlockUploadsItsPixelsAsANewTexture) {
    smart_ptr<BitmapInfo> bitmap = rgbaBitmap(Color(0, 0, 255, 255));
    // This has to come before the first draw, which would otherwise drop the pixels and make the
    // later lock() return null.
    bitmap->setWritable(1);
    auto* texture = static_cast<TextureBitmapInfo*>(bitmap.get_ptr());
    drawWhole(bitmap.get_ptr());
    engine::Texture2D* before = texture->getTexture();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(stage.pixel(20, 20), (std::vector<int>{0, 0, 255, 255}));

    uint8_t* pixels = bitmap->lock();
    ASSERT_NE(pixels, nullptr);
    // Pixels are four bytes each, red at offset 0 and blue at offset 2, so (0, 0, 255, 255)
    // becomes (255, 0, 0, 255) while green and alpha stay.
    for (int i = 0; i < 4; ++i) {
        pixels[i * 4 + 0] = 255;
        pixels[i * 4 + 2] = 0;
    }
    bitmap->unlock();
    // The new texture is expected right after unlock(), before any draw.
    EXPECT_NE(texture->getTexture(), nullptr);
    EXPECT_NE(texture->getTexture(), before);
    // The upload leaves the new texture bound, and the lambda asks GL for that binding. It has to
    // run before the next draw, which may bind something else.
    EXPECT_EQ(texture->getTexture()->getName(), static_cast<GLuint>([] {
                  GLint bound = 0;
                  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
                  return bound;
              }()));
    drawWhole(bitmap.get_ptr());
    EXPECT_EQ(stage.pixel(20, 20), (std::vector<int>{255, 0, 0, 255}));
}

TEST_F(HostServicesTest, APremultipliedBitmapUploadsAsItIsAndBlendsAsPremultiplied) {
    // Half-transparent red, premultiplied: (128, 0, 0, 128) over black stays 128 in red.
    ImageRGBA image(1, 1);
    image.set_pixel(0, 0, 128, 0, 0, 128);
    smart_ptr<BitmapInfo> bitmap = render::createBitmapInfoRGBA(&image, "premultiplied");
    // The flag is set before the first draw because the upload happens there.
    bitmap->setPremultipliedAlpha(true);
    drawWhole(bitmap.get_ptr());
    EXPECT_TRUE(static_cast<TextureBitmapInfo*>(bitmap.get_ptr())->getTexture()->hasPremultipliedAlpha());
    const std::vector<int> got = stage.pixel(20, 20);
    // Blended as premultiplied, red is added as it stands: 128. Multiplied by alpha once more it
    // would be about 128 * 128 / 255 = 64.
    EXPECT_NEAR(got[0], 128, 1);

    ImageRGBA plain(1, 1);
    plain.set_pixel(0, 0, 255, 0, 0, 128);
    smart_ptr<BitmapInfo> straight = render::createBitmapInfoRGBA(&plain, "straight");
    drawWhole(straight.get_ptr());
    EXPECT_FALSE(static_cast<TextureBitmapInfo*>(straight.get_ptr())->getTexture()->hasPremultipliedAlpha());
    // Straight alpha reaches the same value by the other route: 255 * 128 / 255 = 128, give or
    // take rounding.
    EXPECT_NEAR(stage.pixel(20, 20)[0], 128, 1);
}

namespace {

int s_rebuilds = 0;

// Counts each rebuild and then runs the real one, so the renderer can still draw afterwards. The
// count is a global because the handler is created inside the factory.
class CountingHandler : public render_handler_gles2 {
public:
    void rebuild() override {
        ++s_rebuilds;
        render_handler_gles2::rebuild();
    }
};

RenderHandler* countingFactory(const InitializationParameters&) { return new CountingHandler(); }

// A frame with a bitmap, a solid fill under a colour transform and a masked rectangle.
void drawScene(testsupport::GlesStage& stage, BitmapInfo* bitmap) {
    render_handler_gles2* handler = stage.handler();
    stage.beginFrame(Color(20, 30, 40, 255));
    handler->drawBitmap(Matrix::identity, bitmap, Rect(10, 90, 10, 90), Rect(0, 1, 0, 1), Color(255, 255, 255, 255));
    const float band[8] = {0, 100, 200, 100, 0, 120, 200, 120};
    CxForm tinted;
    // Adds 60 to green, so the fill's 100 becomes 160 before blending.
    tinted.m_[CxForm::GREEN][CxForm::ADD] = 60;
    handler->setCxForm(tinted);
    handler->setMatrix(Matrix::identity);
    handler->fillStyleColor(0, Color(100, 100, 100, 200));
    handler->drawMeshStrip(band, 4);
    // The transform stays set until it is replaced; without this reset the mask and the content
    // would be tinted too.
    handler->setCxForm(CxForm::identity);
    // Shapes drawn up to endSubmitMask() form the mask. The content spans 100 to 200, but only its
    // part inside the mask's 120 to 180 square shows, until disableMask() lifts the limit.
    handler->beginSubmitMask();
    const float mask[8] = {120, 120, 180, 120, 120, 180, 180, 180};
    handler->fillStyleColor(0, Color(255, 255, 255, 255));
    handler->drawMeshStrip(mask, 4);
    handler->endSubmitMask();
    const float content[8] = {100, 100, 200, 100, 100, 200, 200, 200};
    handler->fillStyleColor(0, Color(255, 0, 255, 255));
    handler->drawMeshStrip(content, 4);
    handler->disableMask();
    stage.endFrame();
}

}  // namespace

TEST(HostContextLossTest, TheShellsOrderRebuildsTheRendererOnceWithNewProgramsAndTheSameFrame) {
    testsupport::GlesStage stage(&countingFactory);
    ASSERT_TRUE(stage.ready());
    ImageRGBA image(2, 2);
    // Red rises and blue falls by 60 a pixel, from 0 and 255 to 180 and 75, while green is 200
    // throughout, so a green reading does not depend on which pixel is sampled.
    for (int i = 0; i < 4; ++i) image.set_pixel(i % 2, i / 2, uint8_t(60 * i), 200, uint8_t(255 - 60 * i), 255);
    smart_ptr<BitmapInfo> bitmap = render::createBitmapInfoRGBA(&image, "scene");
    drawScene(stage, bitmap.get_ptr());
    const std::vector<uint8_t> before = stage.pixels();
    std::vector<int> oldPrograms;
    for (const auto& record : stage.batcher().m_programs) oldPrograms.push_back(record.m_program);

    // Cleared here so that only rebuilds after the context loss are counted.
    s_rebuilds = 0;
    ASSERT_TRUE(stage.view->recreateContext());
    // The renderer's init entry on a recreated context (Classes/AppJni.cpp).
    engine::gl::invalidateStateCache();
    engine::ShaderCache::getInstance()->reloadDefaultShaders();
    // The bitmap gave up its pixels at the first draw, so the second scene depends on the cache
    // restoring its texture.
    engine::TextureCache::getInstance()->reloadAllTextures();
    // The programs died with the old context.
    for (int program : oldPrograms) {
        // Checked before the notification, because the rebuild may create programs under the same
        // numbers. An entry of -1 stands for a mode without a program.
        if (program != -1) EXPECT_FALSE(glIsProgram(static_cast<GLuint>(program))) << program;
    }
    engine::NotificationCenter::getInstance()->postNotification("event_come_to_foreground", nullptr);
    EXPECT_EQ(s_rebuilds, 1);

    for (int mode = 0; mode < BufferedRenderer::kModeCount; ++mode) {
        const int program = stage.batcher().m_programs[mode].m_program;
        // The rebuild must restore the same set of programs: a mode has one now exactly if it had
        // one before.
        EXPECT_EQ(program == -1, oldPrograms[size_t(mode)] == -1) << mode;
        if (program == -1) continue;
        EXPECT_TRUE(glIsProgram(static_cast<GLuint>(program))) << mode;
    }
    drawScene(stage, bitmap.get_ptr());
    EXPECT_TRUE(before == stage.pixels());
    // The background's green is 30, so 200 shows that the bitmap was really drawn and that the
    // match is not between two empty frames.
    EXPECT_EQ(stage.pixel(50, 50)[1], 200);

    // A second post is a second rebuild; once the handler is gone nobody listens.
    engine::NotificationCenter::getInstance()->postNotification("event_come_to_foreground", nullptr);
    EXPECT_EQ(s_rebuilds, 2);
}
