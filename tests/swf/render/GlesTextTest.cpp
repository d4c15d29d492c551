// A text field drawn by the GLES2 back end on real GL and read back: the border with its
// background, device-font glyphs from the atlas that wrap at the field's width, and the
// colour of an HTML font run.

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Platform.h"
#include "swf/core/Matrix.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tests/support/swf/GlesStage.h"
#include "tests/support/swf/TextFieldFixture.h"
#include "tests/swf/render/FontFixture.h"

using namespace swf;
using namespace testsupport;

namespace {

struct Band {
    int top;
    int bottom;
    bool red;
};

}  // namespace

TEST(GlesText, AWrappedFieldShowsTwoLinesInsideItsBorderWithItsRedRun) {
    // The host's system font is DejaVu (the fallback font has no Latin letters), drawn
    // from a glyph atlas as the game's host draws it.
    const std::string systemFont = engine::Platform::systemFontPath();
    engine::Platform::setSystemFontPath(swftest::kDejaVuSans);
    GlesStage stage(nullptr, 1024);
    if (!stage.ready()) GTEST_FAIL() << "no GLES2 context";
    TempDir dir;
    // 60 x 70 pixels, 16-pixel text, bordered, on the device font.
    EditTextRecord record = swftest::fieldRecord();
    record.xMax = 60 * 20;
    record.yMax = 70 * 20;
    record.fontHeight = 16 * 20;
    record.border = true;
    const std::string path = dir.file("text.swf");
    writeFile(path, swftest::fieldMovie(record, swftest::FixedFont()));
    smart_ptr<Player> player = new Player();
    smart_ptr<Root> root = player->loadFile(path.c_str());
    ASSERT_TRUE(root);
    root->advance(0.0f, false);
    Character* clip = root->getRootMovie();
    Character* found = static_cast<SpriteInstance*>(clip)->getDisplayList().getCharacterByName(String("field"));
    ASSERT_TRUE(found && found->is(AS_EDIT_TEXT));
    EditTextCharacter* field = static_cast<EditTextCharacter*>(found);
    field->setTextValue(String("Hello <font color=\"#FF0000\">world</font>"), true);
    // Device glyphs of the atlas.
    ASSERT_TRUE(field->getRecords()[0].m_glyphs[0].m_bitmap);
    // "world" wraps onto a second line.
    std::vector<float> lines;
    for (const TextGlyphRecord& run : field->getRecords()) {
        if (run.m_glyphs.size() > 0 && (lines.empty() || lines.back() != run.m_style.m_yOffset))
            lines.push_back(run.m_style.m_yOffset);
    }
    ASSERT_EQ(2u, lines.size());
    Matrix placement;
    placement.concatenateTranslation(20, 20);
    field->setMatrix(placement);

    stage.beginFrame(Color(0, 0, 255, 255));
    field->display();
    stage.endFrame();
    const std::vector<uint8_t> pixels = stage.pixels();
    const auto at = [&pixels](int x, int y) { return &pixels[(static_cast<size_t>(y) * GlesStage::kSize + x) * 4]; };

    // Outside the field the clear colour, on the border black, inside the white background.
    EXPECT_EQ(255, at(10, 10)[2]);
    EXPECT_EQ(0, at(10, 10)[0]);
    EXPECT_LT(at(50, 20)[0], 64);
    EXPECT_LT(at(50, 20)[2], 64);
    EXPECT_EQ(255, at(75, 85)[0]);
    EXPECT_EQ(255, at(75, 85)[2]);

    // Rows of ink inside the border (the text is black but for the red run).
    std::vector<Band> bands;
    for (int y = 22; y < 89; ++y) {
        bool ink = false;
        bool red = false;
        for (int x = 22; x < 79; ++x) {
            const uint8_t* p = at(x, y);
            if (p[1] < 128) ink = true;
            if (p[0] > 160 && p[1] < 110 && p[2] < 110) red = true;
        }
        if (!ink) continue;
        if (!bands.empty() && bands.back().bottom == y - 1) {
            bands.back().bottom = y;
            bands.back().red = bands.back().red || red;
        } else {
            bands.push_back(Band{y, y, red});
        }
    }
    ASSERT_EQ(2u, bands.size());
    EXPECT_LT(bands[0].bottom + 2, bands[1].top);
    EXPECT_GT(bands[0].bottom - bands[0].top, 8);
    EXPECT_FALSE(bands[0].red);
    EXPECT_TRUE(bands[1].red);
    // The glyphs stand inside the field: nothing is drawn outside it.
    for (int x = 90; x < 190; ++x) EXPECT_EQ(255, at(x, 40)[2]) << x;

    root = nullptr;
    player = nullptr;
    engine::Platform::setSystemFontPath(systemFont);
}
