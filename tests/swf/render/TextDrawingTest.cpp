// What drawing text asks of the render handler: the border with its background, outline
// glyphs through their shapes, the box of a missing glyph, underlines, image glyphs, the
// blinking caret, the passes of filters, the root's text buffering, the replay of a
// recorded glyph cache, and static text; with a device font, atlas quads and the glyph
// preloading that fills the atlas before drawing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "swf/core/Timer.h"
#include "swf/render/EditTextLayout.h"
#include "swf/render/GlyphProvider.h"
#include "swf/render/GlyphTextureCache.h"
#include "swf/render/TextCharacterDef.h"
#include "swf/runtime/Root.h"
#include "tests/support/Files.h"
#include "tests/support/swf/TextFieldFixture.h"
#include "tests/swf/render/FontFixture.h"

using namespace swf;
using namespace swftest;
using namespace testsupport;

namespace {

int64_t g_clockMilliseconds = 0;

void testClock(int64_t* seconds, int32_t* microseconds) {
    *seconds = g_clockMilliseconds / 1000;
    *microseconds = static_cast<int32_t>(g_clockMilliseconds % 1000) * 1000;
}

class TextDrawing : public TextFieldFixture {
protected:
    RecordingRenderHandler* handler() const { return RecordingRenderHandler::current(); }

    // Draws the field alone and returns what it asked for.
    std::vector<std::string> draw(Character* field) {
        RecordingRenderHandler* h = handler();
        h->calls.clear();
        h->lineStrips.clear();
        h->meshStrips.clear();
        h->bitmapDraws.clear();
        h->lineStripMatrices.clear();
        field->display();
        return h->calls;
    }
    static int count(const std::vector<std::string>& calls, const std::string& prefix) {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&prefix](const std::string& call) {
            return call.compare(0, prefix.size(), prefix) == 0;
        }));
    }
    // The world bounds of the last triangle list.
    Rect lastWorldBounds() const {
        Rect bounds(1e9f, -1e9f, 1e9f, -1e9f);
        const std::vector<float>& points = handler()->lastPoints;
        for (size_t i = 0; i + 1 < points.size(); i += 2) {
            Point p;
            handler()->matrix.transform(&p, Point(points[i], points[i + 1]));
            bounds.m_x_min = std::min(bounds.m_x_min, p.m_x);
            bounds.m_x_max = std::max(bounds.m_x_max, p.m_x);
            bounds.m_y_min = std::min(bounds.m_y_min, p.m_y);
            bounds.m_y_max = std::max(bounds.m_y_max, p.m_y);
        }
        return bounds;
    }
};

// A glyph unit at 20 pixels.
constexpr float kUnit = 20.0f / 1024.0f;

}  // namespace

TEST_F(TextDrawing, TheBorderFillsTheBackgroundAndOutlinesTheField) {
    EditTextRecord record = fieldRecord();
    record.border = true;
    record.xMin = -40;
    record.yMin = 20;
    EditTextCharacter* field = loadField(record);
    ASSERT_NE(nullptr, field);
    swftest::set(field, "backgroundColor", ASValue(0x336699));
    const std::vector<std::string> calls = draw(field);
    const std::vector<std::string> border(calls.begin(), calls.begin() + std::min<size_t>(7, calls.size()));
    EXPECT_EQ((std::vector<std::string>{"matrix 0,0", "cxform 1", "fillColor 0 51,102,153,255", "meshStrip 4",
                                        "lineColor 0,0,0,255", "lineWidth 0", "lineStrip 5"}),
              border);
    ASSERT_EQ(1u, handler()->meshStrips.size());
    EXPECT_EQ((std::vector<float>{-2, 1, 200, 1, -2, 100, 200, 100}), handler()->meshStrips[0]);
    ASSERT_EQ(1u, handler()->lineStrips.size());
    EXPECT_EQ((std::vector<float>{-2, 1, 200, 1, 200, 100, -2, 100, -2, 1}), handler()->lineStrips[0]);
    // No text, no glyph pass; without a border nothing at all.
    EXPECT_EQ(0, count(calls, "triangles"));
    swftest::set(field, "border", ASValue(false));
    EXPECT_TRUE(draw(field).empty());
}

TEST_F(TextDrawing, OutlineGlyphsDrawTheirShapesAtTheFieldsSize) {
    EditTextCharacter* field = loadField();
    ASSERT_NE(nullptr, field);
    field->setTextValue(String("ab"), false);
    const std::vector<std::string> calls = draw(field);
    EXPECT_EQ(2, count(calls, "triangles"));
    // The last glyph's box: 64..448 by -700..0 glyph units, from its pen position (10, 20)
    // two pixels inside the field.
    ASSERT_FALSE(handler()->lastPoints.empty());
    Rect box = lastWorldBounds();
    EXPECT_NEAR(2 + 10 + 64 * kUnit, box.m_x_min, 0.01f);
    EXPECT_NEAR(2 + 10 + 448 * kUnit, box.m_x_max, 0.01f);
    EXPECT_NEAR(2 + 20 - 700 * kUnit, box.m_y_min, 0.01f);
    EXPECT_NEAR(2 + 20, box.m_y_max, 0.01f);

    // A field whose bounds start at (-2, -2) draws from its origin.
    EditTextRecord origin = fieldRecord();
    origin.xMin = -40;
    origin.yMin = -40;
    field = loadField(origin);
    ASSERT_NE(nullptr, field);
    field->setTextValue(String("a"), false);
    draw(field);
    box = lastWorldBounds();
    EXPECT_NEAR(64 * kUnit, box.m_x_min, 0.01f);
    EXPECT_NEAR(20, box.m_y_max, 0.01f);
}

TEST_F(TextDrawing, MissingGlyphsUnderlinesAndImages) {
    resetMissingGlyphWarnings();
    EditTextCharacter* field = loadField();
    ASSERT_NE(nullptr, field);
    m_host.clearLines();
    // Eleven characters the font lacks: the eleventh is not logged.
    field->setTextValue(String("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"),
                        false);
    EXPECT_EQ(10, countLogged("missing glyph for char 233"));
    EXPECT_EQ(10, countLogged("font Fixed"));
    field->setTextValue(String("\xC3\xA9"), false);
    EXPECT_EQ(10, countLogged("missing glyph for char 233"));
    // The box is 448 by 688 glyph units, scaled by the run's size, in the text colour.
    const std::vector<std::string> calls = draw(field);
    EXPECT_EQ((std::vector<std::string>{"matrix 2,22", "cxform 1", "lineColor 0,0,0,255", "lineStrip 5"}), calls);
    ASSERT_EQ(1u, handler()->lineStrips.size());
    EXPECT_EQ((std::vector<float>{32, 32, 480, 32, 480, -656, 32, -656, 32, 32}), handler()->lineStrips[0]);
    EXPECT_FLOAT_EQ(kUnit, handler()->lineStripMatrices[0].m00);
    EXPECT_FLOAT_EQ(kUnit, handler()->lineStripMatrices[0].m11);
    // A default advance of 512 units.
    EXPECT_FLOAT_EQ(10, field->getRecords()[0].m_glyphs[0].m_advance);

    // An underlined run: a line under each glyph, 60 units below the baseline, one advance
    // long, before the glyph itself.
    field->setTextValue(String("<u><font color=\"#FF0000\">ab</font></u>"), true);
    const std::vector<std::string> underlined = draw(field);
    EXPECT_EQ(2, count(underlined, "lineStrip 2"));
    EXPECT_EQ(2, count(underlined, "triangles"));
    EXPECT_EQ(2, count(underlined, "lineColor 255,0,0,255"));
    ASSERT_EQ(2u, handler()->lineStrips.size());
    EXPECT_EQ((std::vector<float>{0, 60, 512, 60}), handler()->lineStrips[1]);
    EXPECT_FLOAT_EQ(12, handler()->lineStripMatrices[1].m02);

    // An image: its bitmap over its box, standing on the baseline, drawn white.
    m_host.addTexture("pic.ppm", 8, 4);
    field->setTextValue(String("<img src=\"pic.ppm\" width=\"30\" height=\"16\">"), true);
    draw(field);
    ASSERT_EQ(1u, handler()->bitmapDraws.size());
    const RecordingRenderHandler::BitmapDraw& image = handler()->bitmapDraws[0];
    EXPECT_EQ(field->getRecords()[0].m_glyphs[0].m_bitmap.get_ptr(), image.bitmap);
    EXPECT_FLOAT_EQ(0, image.coords.m_x_min);
    EXPECT_FLOAT_EQ(30, image.coords.m_x_max);
    EXPECT_FLOAT_EQ(-16, image.coords.m_y_min);
    EXPECT_FLOAT_EQ(0, image.coords.m_y_max);
    EXPECT_FLOAT_EQ(1, image.uv.m_x_max);
    EXPECT_FLOAT_EQ(1, image.uv.m_y_max);
    EXPECT_EQ(255, image.color.m_r);
    EXPECT_FLOAT_EQ(1, image.matrix.m00);
    EXPECT_FLOAT_EQ(2 + 16, image.matrix.m12);

    // A font in twips draws the same box, in units of 1024 to the em.
    FixedFont twips;
    twips.twips = true;
    EditTextCharacter* inTwips = loadField(fieldRecord(), twips);
    ASSERT_NE(nullptr, inTwips);
    ASSERT_TRUE(inTwips->getFont()->isGlyphUnitsInTwips());
    inTwips->setTextValue(String("\xC3\xA9"), false);
    draw(inTwips);
    ASSERT_EQ(1u, handler()->lineStripMatrices.size());
    EXPECT_FLOAT_EQ(kUnit, handler()->lineStripMatrices[0].m00);
}

TEST_F(TextDrawing, TheCaretBlinksHalfOfEverySecond) {
    timer::setTimeSource(&testClock);
    EditTextCharacter* field = loadField();
    ASSERT_NE(nullptr, field);
    field->setTextValue(String("ab"), false);
    field->onGotFocus();
    struct Case {
        int64_t milliseconds;
        bool shown;
    };
    const Case cases[] = {{0, false}, {511, false}, {512, true}, {1023, true}, {1024, false}, {1536, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        g_clockMilliseconds = 976 * 1024 + c.milliseconds;
        const std::vector<std::string> calls = draw(field);
        EXPECT_EQ(c.shown ? 1 : 0, count(calls, "lineWidth 2"));
        if (!c.shown) continue;
        ASSERT_FALSE(handler()->lineStrips.empty());
        // From the caret down by the font size and 10.
        const float x = field->getCaretX();
        const float y = field->getCaretY();
        EXPECT_EQ((std::vector<float>{x, y, x, y + 30}), handler()->lineStrips.back());
    }
    // No caret once the focus is gone.
    field->onLostFocus();
    g_clockMilliseconds = 512;
    EXPECT_EQ(0, count(draw(field), "lineWidth 2"));
}

TEST_F(TextDrawing, FilterPassesDrawBeforeThePlainTextAndABlurReplacesIt) {
    EditTextCharacter* field = loadField();
    ASSERT_NE(nullptr, field);
    field->setTextValue(String("a"), false);
    struct Case {
        const char* name;
        int kind;
        float blur;
        int passes;
        const char* firstMatrix;  // the translation of the first glyph pass
    };
    // The plain pass draws the glyph at (2, 22); passes move it back by their blur, a
    // shadow forward by its distance.
    const Case cases[] = {
        {"none", -1, 0, 1, "matrix 2,22"},
        {"blur", Filter::BLUR, 4, 1, "matrix -2,18"},
        // A blur of less than a pixel blurs nothing: the plain pass.
        {"tiny blur", Filter::BLUR, 0.5f, 1, "matrix 2,22"},
        {"glow", Filter::GLOW, 3, 2, "matrix -1,19"},
        {"shadow", Filter::DROP_SHADOW, 2, 2, "matrix 5,20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Effect effect;
        if (c.kind >= 0) {
            Filter filter;
            filter.m_kind = c.kind;
            filter.m_blurX = c.blur;
            filter.m_blurY = c.blur;
            if (c.kind == Filter::GLOW) {
                filter.m_glow.color[3] = 255;
                filter.m_glow.strength = 1;
            }
            if (c.kind == Filter::DROP_SHADOW) {
                filter.m_shadow.distance = 5;
                filter.m_shadow.angle = 0;
                filter.m_shadow.color[3] = 128;
            }
            effect.m_filters.push_back(filter);
        }
        field->setEffect(effect);
        const std::vector<std::string> calls = draw(field);
        EXPECT_EQ(c.passes, count(calls, "triangles"));
        const auto first = std::find_if(calls.begin(), calls.end(),
                                        [](const std::string& call) { return call.compare(0, 6, "matrix") == 0; });
        ASSERT_NE(calls.end(), first);
        EXPECT_EQ(c.firstMatrix, *first);
    }
}

TEST_F(TextDrawing, BufferedTextDrawsWhenTheRootFlushesIt) {
    EditTextCharacter* field = loadField();
    ASSERT_NE(nullptr, field);
    field->setTextValue(String("ab"), false);
    m_root->setTextBufferingEnabled(true);
    EXPECT_TRUE(draw(field).empty());
    handler()->calls.clear();
    m_root->flushBufferedText();
    EXPECT_EQ(2, count(handler()->calls, "triangles"));
    // The list is drawn once.
    handler()->calls.clear();
    m_root->flushBufferedText();
    EXPECT_TRUE(handler()->calls.empty());
    m_root->setTextBufferingEnabled(false);
    EXPECT_EQ(2, count(draw(field), "triangles"));
}

TEST_F(TextDrawing, ARecordedReadOnlyFieldIsReplayedUntilItsTextChanges) {
    EditTextRecord record = fieldRecord();
    record.readOnly = true;
    EditTextCharacter* field = loadField(record);
    ASSERT_NE(nullptr, field);
    m_host.addTexture("pic.ppm", 8, 4);
    field->setTextValue(String("<img src=\"pic.ppm\" width=\"30\" height=\"16\">"), true);
    player()->setRenderCachingEnabled(true);
    EXPECT_EQ(1, count(draw(field), "drawBitmap"));
    EXPECT_EQ((std::vector<std::string>{"drawCache"}), draw(field));
    EXPECT_EQ((std::vector<std::string>{"drawCache"}), draw(field));
    // New text is laid out and recorded again.
    field->setTextValue(String("<img src=\"pic.ppm\" width=\"20\" height=\"16\">"), true);
    EXPECT_EQ(1, count(draw(field), "drawBitmap"));
    EXPECT_EQ((std::vector<std::string>{"drawCache"}), draw(field));
    // An editable field is never replayed.
    swftest::set(field, "type", ASValue("input"));
    EXPECT_EQ(1, count(draw(field), "drawBitmap"));
    // The replay draws the recorded quad in the field's coordinates.
    RenderCache& cache = field->getGlyphCache();
    ASSERT_EQ(1, cache.getEntryCount());
    EXPECT_FLOAT_EQ(2, cache.getPositions()[0].x);
    EXPECT_FLOAT_EQ(2 + 16 - 16, cache.getPositions()[0].y);
}

TEST_F(TextDrawing, StaticTextDrawsItsRecordsWithTheirFont) {
    StaticTextRecord text;
    text.id = 3;
    TextRecordEntry entry;
    entry.style.hasFont = true;
    entry.style.fontId = 1;
    entry.style.height = 400;
    entry.style.hasColor = true;
    entry.style.color[0] = 255;
    entry.style.hasX = true;
    entry.style.x = 200;
    entry.style.hasY = true;
    entry.style.y = 400;
    // Glyph 33 of the font is 'A'; the advance is 12 pixels.
    entry.glyphs = {{33, 240}, {34, 240}};
    text.records = {entry};
    SwfWriter movie;
    movie.addTag(kTagDefineFont2, fixedFontBody());
    movie.addTag(kTagDefineText, defineTextBody(text, false));
    movie.addTag(kTagPlaceObject2, placeNamedBody(1, 3, "label"));
    movie.addShowFrame();
    movie.addEnd();
    ASSERT_NE(nullptr, startMovie(movie.fws()));
    Character* label = root()->getDisplayList().getCharacterAtDepth(1);
    ASSERT_NE(nullptr, label);
    const std::vector<std::string> calls = draw(label);
    EXPECT_EQ(2, count(calls, "triangles"));
    // The second glyph at x 10 + 12, on the baseline at 20.
    EXPECT_NEAR(22 + 448 * kUnit, lastWorldBounds().m_x_max, 0.01f);
    EXPECT_NEAR(20, lastWorldBounds().m_y_max, 0.01f);
    EXPECT_FALSE(logged("text style with undefined font"));

    // A font id the movie lacks is reported and nothing is drawn.
    text.records[0].style.fontId = 9;
    SwfWriter broken;
    broken.addTag(kTagDefineText, defineTextBody(text, false));
    broken.addTag(kTagPlaceObject2, placeNamedBody(1, 3, "label"));
    broken.addShowFrame();
    broken.addEnd();
    ASSERT_NE(nullptr, startMovie(broken.fws()));
    label = root()->getDisplayList().getCharacterAtDepth(1);
    ASSERT_NE(nullptr, label);
    EXPECT_EQ(0, count(draw(label), "triangles"));
    EXPECT_TRUE(logged("error: text style with undefined font; font_id = 9"));
}

namespace {

// Fields on the DejaVu device font through both glyph providers, with a 1024 x 1024
// glyph atlas.
class DeviceTextDrawing : public FontFixture {
protected:
    void SetUp() override {
        m_host.setFont(kDejaVuSans);
        start();
    }

    EditTextCharacter* loadField(const std::string& text, bool preload = false) {
        const std::string path = pathOf("movie.swf");
        writeFile(path, fieldMovie(fieldRecord(), FixedFont()));
        m_root = m_player->loadFile(path.c_str());
        if (!m_root) return nullptr;
        m_root->setAutoLoadGlyphs(preload);
        m_root->advance(0.0f, false);
        Character* clip = m_root->getRootMovie();
        Character* found = static_cast<SpriteInstance*>(clip)->getDisplayList().getCharacterByName(String("field"));
        if (!found || !found->is(AS_EDIT_TEXT)) return nullptr;
        EditTextCharacter* field = static_cast<EditTextCharacter*>(found);
        field->setTextValue(String(text.c_str()), false);
        return field;
    }
    void TearDown() override {
        m_root = nullptr;
        FontFixture::TearDown();
    }
    glyph_texture_cache* atlas() const { return glyphs()->getAtlas(); }

    smart_ptr<Root> m_root;
};

}  // namespace

TEST_F(DeviceTextDrawing, AtlasGlyphsAreQuadsOfTheirAtlasRegions) {
    EditTextCharacter* field = loadField("HH");
    ASSERT_NE(nullptr, field);
    ASSERT_NE(nullptr, atlas());
    const Glyph& glyph = field->getRecords()[0].m_glyphs[0];
    ASSERT_EQ(atlas()->getBitmap(), glyph.m_bitmap.get_ptr());
    EXPECT_EQ(0, atlas()->getUsedRegionCount());

    handler()->bitmapDraws.clear();
    field->display();
    ASSERT_EQ(2u, handler()->bitmapDraws.size());
    EXPECT_EQ(1, atlas()->getUsedRegionCount());
    const RecordingRenderHandler::BitmapDraw& quad = handler()->bitmapDraws[1];
    EXPECT_EQ(atlas()->getBitmap(), quad.bitmap);
    // The second glyph starts one advance further on the baseline.
    const float k = quad.matrix.m00;
    EXPECT_FLOAT_EQ(kUnit, k);
    EXPECT_NEAR(2 + glyph.m_advance, quad.matrix.m02, 0.001f);
    EXPECT_FLOAT_EQ(2 + field->getRecords()[0].m_style.m_yOffset, quad.matrix.m12);
    // DejaVu's H at 20 pixels with its rendered margin: about 12 pixels wide and 16 high,
    // standing on the baseline; its texels map one to one onto pixels.
    const float width = k * (quad.coords.m_x_max - quad.coords.m_x_min);
    const float height = k * (quad.coords.m_y_max - quad.coords.m_y_min);
    EXPECT_GT(width, 10);
    EXPECT_LT(width, 17);
    EXPECT_GT(height, 13);
    EXPECT_LT(height, 19);
    EXPECT_LT(k * quad.coords.m_y_min, -12);
    EXPECT_NEAR(width, 1024 * (quad.uv.m_x_max - quad.uv.m_x_min), 0.01f);
    EXPECT_NEAR(height, 1024 * (quad.uv.m_y_max - quad.uv.m_y_min), 0.01f);
    EXPECT_GE(quad.uv.m_x_min, 0);
    EXPECT_LE(quad.uv.m_x_max, 1);
    // Both glyphs use the one region.
    EXPECT_EQ(handler()->bitmapDraws[0].uv.m_x_min, quad.uv.m_x_min);
}

TEST_F(DeviceTextDrawing, PreloadingFillsTheAtlasBeforeAnyDraw) {
    EditTextCharacter* field = loadField("abc", true);
    ASSERT_NE(nullptr, field);
    ASSERT_NE(nullptr, atlas());
    EXPECT_EQ(3, atlas()->getUsedRegionCount());
    const uint64_t stamp = atlas()->getUseCounter();
    field->display();
    // Drawing found every region there.
    EXPECT_EQ(stamp, atlas()->getUseCounter());

    // A glow filter preloads the glowing glyphs too.
    Effect effect;
    Filter glow;
    glow.m_kind = Filter::GLOW;
    glow.m_blurX = 2;
    glow.m_blurY = 3;
    effect.m_filters.push_back(glow);
    field->setEffect(effect);
    field->preloadGlyphs();
    EXPECT_EQ(6, atlas()->getUsedRegionCount());
}
