// The engine's text stand-ins (FreeType device text, bitmap-font configurations), texture
// atlases and NodeRGBA.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/engine/BMFontConfiguration.h"
#include "platform/engine/FreeTypeText.h"
#include "platform/engine/Image.h"
#include "platform/engine/NodeRGBA.h"
#include "platform/engine/Platform.h"
#include "platform/engine/TextureAtlas.h"

using namespace engine;

namespace {

// The face name is fixed and the rest keeps its defaults, so two measurements differ only through
// text, size or what a test sets.
FontDefinition font(int size) {
    FontDefinition d;
    d.fontName = "Helvetica-Bold";
    d.fontSize = size;
    return d;
}

// Looks at every fourth byte from index 3, the alpha of each RGBA pixel. An empty buffer gives 0.
int maxAlpha(const std::vector<uint8_t>& rgba) {
    int best = 0;
    for (size_t i = 3; i < rgba.size(); i += 4) best = std::max(best, static_cast<int>(rgba[i]));
    return best;
}

}  // namespace

TEST(FreeTypeTextTest, MeasuresAndDrawsWithTheSystemFace) {
    Size hello = FreeTypeText::measure("Hello", font(20));
    // Exact metrics depend on the installed face, so the single line is only held to a range;
    // later checks compare against it.
    EXPECT_GT(hello.width, 20);
    EXPECT_GE(hello.height, 20);
    EXPECT_LT(hello.height, 40);
    Size twoLines = FreeTypeText::measure("Hello\nHello", font(20));
    EXPECT_EQ(twoLines.width, hello.width);
    // Lines stack with no extra space between them, and the width is that of the widest line.
    EXPECT_EQ(twoLines.height, 2 * hello.height);
    EXPECT_GT(FreeTypeText::measure("Hello", font(40)).width, hello.width);
    EXPECT_GT(FreeTypeText::measure("中文", font(20)).width, 0);  // the fallback face has CJK

    FontDefinition decorated = font(20);
    // A stroke of 4 adds 4 to each dimension in total, not 4 per side. The shadow adds the size of
    // its offset whatever the sign, so -5 still adds 5: 7 more in width and 9 more in height.
    decorated.stroke.enabled = true;
    decorated.stroke.size = 4;
    decorated.shadow.enabled = true;
    decorated.shadow.offset = Size(3, -5);
    Size withExtras = FreeTypeText::measure("Hello", decorated);
    EXPECT_EQ(withExtras.width, hello.width + 4 + 3);
    EXPECT_EQ(withExtras.height, hello.height + 4 + 5);

    // What draws nothing measures 0 by 0.
    for (const char* text : {"", "\xff\xfe"}) EXPECT_EQ(FreeTypeText::measure(text, font(20)), Size()) << text;
    // The size has to lie between 1 and the limit; 0 and one above the limit both measure as
    // nothing.
    EXPECT_EQ(FreeTypeText::measure("Hello", font(0)), Size());
    EXPECT_EQ(FreeTypeText::measure("Hello", font(FreeTypeText::kMaxFontPixels + 1)), Size());

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(FreeTypeText::render("Hello", font(20), rgba, w, h));
    // The bitmap must be as large as measured, since callers may lay out from the measurement
    // before drawing.
    EXPECT_EQ(w, static_cast<int>(hello.width));
    EXPECT_EQ(h, static_cast<int>(hello.height));
    EXPECT_EQ(maxAlpha(rgba), 255);
    EXPECT_FALSE(FreeTypeText::render("", font(20), rgba, w, h));

    // The image class measures the same, asked with an alignment code.
    EXPECT_EQ(Image::calculateStringSize("Hello", "Helvetica-Bold", 20, 0x11, FontShadow(), FontStroke()), hello);
}

// The system face has no Latin letters: they come from the fallback face.
TEST(FreeTypeTextTest, LettersTheSystemFaceLacksComeFromTheFallbackFace) {
    // Both sizes are taken with the two faces in place, as the reference for what follows.
    Size latin = FreeTypeText::measure("Hello", font(20));
    Size cjk = FreeTypeText::measure("中文", font(20));
    std::string fallback = Platform::fallbackFontPath();
    // The paths are global to the process, so each one changed is put back before the test ends. A
    // change must also show in the very next measurement.
    Platform::setFallbackFontPath("");
    EXPECT_NE(FreeTypeText::measure("Hello", font(20)), latin);  // the system face's "missing" boxes
    EXPECT_EQ(FreeTypeText::measure("中文", font(20)).width, cjk.width);
    Platform::setFallbackFontPath(fallback);

    std::string system = Platform::systemFontPath();
    Platform::setSystemFontPath("/nonexistent/face.ttf");
    // Without the system face nothing is measured, even though the fallback path is set again.
    EXPECT_EQ(FreeTypeText::measure("Hello", font(20)), Size());
    Platform::setSystemFontPath(system);
    // A failed load must not stick: once the path is back, the first size returns.
    EXPECT_EQ(FreeTypeText::measure("Hello", font(20)), latin);
}

TEST(BMFontConfigurationTest, ParsesAndMeasures) {
    BMFontConfiguration config;
    // The first line ends in a carriage return and line feed, the others in a line feed alone, so
    // both endings are read. The second argument is the font file's own path, and its directory is
    // put before the page's file name.
    ASSERT_TRUE(config.parse("info face=\"Test\" size=20\r\n"
                             "common lineHeight=24 base=18 scaleW=64 scaleH=32 pages=1\n"
                             "page id=0 file=\"glyphs.png\"\n"
                             "chars count=3\n"
                             "char id=65 x=0 y=0 width=10 height=20 xoffset=1 yoffset=2 xadvance=12 page=0 chnl=0\n"
                             "char id=66 x=10 y=0 width=8 height=20 xoffset=0 yoffset=0 xadvance=9 page=0 chnl=0\n"
                             "char id=67 x=20 y=0 width=8 height=20 xoffset=0 yoffset=0 xadvance=9 page=1 chnl=0\n"
                             "kernings count=1\n"
                             "kerning first=65 second=66 amount=-2\n",
                             "fonts/test.fnt"));
    EXPECT_EQ(config.getCommonHeight(), 24);
    EXPECT_EQ(config.getAtlasName(), "fonts/glyphs.png");
    EXPECT_EQ(config.characterCount(), 2u);  // page 1 is left out
    const BMFontDef* a = config.getFontDef('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->rect.size.width, 10);
    EXPECT_EQ(a->yOffset, 2);
    // Kerning belongs to an ordered pair: A before B has an entry, B before A has none and gives
    // 0.
    EXPECT_EQ(config.getKerningAmount('A', 'B'), -2);
    EXPECT_EQ(config.getKerningAmount('B', 'A'), 0);
    // Advances of 12 and 9, less 2 for kerning, make 19. With a line feed the width is that of the
    // widest line and the height is two lines of 24.
    EXPECT_EQ(config.measure(u"AB"), Size(12 + 9 - 2, 24));
    EXPECT_EQ(config.measure(u"AB\nA"), Size(19, 48));
    EXPECT_EQ(config.measure(u"A\n"), Size(12, 24));  // a last line feed makes no line
    // C was on the page left out, so it adds nothing to the 12 of A.
    EXPECT_EQ(config.measure(u"AC"), Size(12, 24));
    EXPECT_EQ(config.measure(u""), Size());
    EXPECT_FALSE(BMFontConfiguration().parse("not a font", "x.fnt"));
}

TEST(TextureAtlasTest, UpdatesInsertsAndRemovesQuads) {
    auto* texture = new Texture2D;  // no pixels needed: nothing is drawn
    EXPECT_EQ(TextureAtlas::createWithTexture(nullptr, 4), nullptr);
    TextureAtlas* atlas = TextureAtlas::createWithTexture(texture, 3);
    atlas->retain();
    texture->release();
    V3F_C4B_T2F_Quad q;
    // The x of one corner serves as a label, so the checks below can tell which quad has moved
    // where. The lambda returns a copy of q.
    auto quad = [&](float x) {
        q.tl.vertices.x = x;
        return q;
    };
    // Writing at index 1 of an empty atlas raises the count to 2, slot 0 included.
    EXPECT_TRUE(atlas->updateQuad(quad(1), 1));
    EXPECT_EQ(atlas->getTotalQuads(), 2u);
    // Inserting at 0 moves the later quads up by one, so the quad labelled 1 is then found at
    // index 2. Removing index 0 moves it back.
    EXPECT_TRUE(atlas->insertQuad(quad(0), 0));
    EXPECT_EQ(atlas->getTotalQuads(), 3u);
    EXPECT_EQ(atlas->getQuads()[2].tl.vertices.x, 1);
    EXPECT_FALSE(atlas->insertQuad(quad(9), 0));  // full
    // Index 3 is the first one past a capacity of 3.
    EXPECT_FALSE(atlas->updateQuad(quad(9), 3));
    EXPECT_TRUE(atlas->removeQuadAtIndex(0));
    EXPECT_EQ(atlas->getTotalQuads(), 2u);
    EXPECT_EQ(atlas->getQuads()[1].tl.vertices.x, 1);
    // Shrinking below the number of quads in use lowers the count as well, here from 2 to 1.
    atlas->resizeCapacity(1);
    EXPECT_EQ(atlas->getTotalQuads(), 1u);
    atlas->release();
}

TEST(NodeRGBATest, DisplayedColourAndOpacityCascade) {
    NodeRGBA* parent = NodeRGBA::create();
    NodeRGBA* child = NodeRGBA::create();
    parent->addChild(child);
    parent->setOpacity(128);
    child->setOpacity(200);
    EXPECT_EQ(child->getDisplayedOpacity(), 200);  // cascading is off by default
    // Switching the cascade on must reach children already there, whose opacity was set earlier.
    parent->setCascadeOpacityEnabled(true);
    // Integer division cuts the fraction: 25600 / 255 gives 100. The child's own opacity stays at
    // 200.
    EXPECT_EQ(child->getDisplayedOpacity(), 200 * 128 / 255);
    EXPECT_EQ(child->getOpacity(), 200);
    parent->setCascadeColorEnabled(true);
    child->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 0, 128));
    child->setColor(Color3B(100, 100, 100));
    // Each channel is multiplied by the parent's over 255: 255 leaves 100, 0 gives 0 and 128 gives
    // 50. The parent's colour was set first, so a child must also apply it when its own colour
    // changes.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(100, 0, 100 * 128 / 255));
    // With the cascade off the child shows its own opacity again, which is why that is kept apart
    // from the displayed one.
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 200);
}
