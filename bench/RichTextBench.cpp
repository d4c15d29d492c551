// Rich text: a chat-sized markup parsed and laid out by HtmlCtrl (text measured with
// FreeType), next to the XML layer's parse of the same markup alone; and device-text
// measuring, next to FreeType's own advance lookups for the same characters.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <string>

#include "Classes/ExpatParser.h"
#include "bench/support/Ratio.h"
#include "platform/engine/FreeTypeText.h"
#include "platform/engine/Platform.h"
#include "ui/html/HtmlCtrl.h"
#include "ui/html/HtmlSystem.h"

namespace {

// Twenty chat lines, Player0 to Player19, each ended by its own br tag. They stand side by side
// with no root element around them.
std::string chatMarkup() {
    std::string markup;
    for (int i = 0; i < 20; ++i)
        markup += "<font color=\"#ffd659\">Player" + std::to_string(i) +
                  ":</font><font left=\"1\">meet at the north gate after the raid, bring potions</font>"
                  "<a href=\"item\" id=\"7\"><font color=\"#80a0ff\" left=\"1\">[Sword]</font></a><br/>";
    return markup;
}

// Plain ASCII, so one byte is one character; the byte-by-byte loop in BM_FreeTypeAdvances relies
// on this.
const char* kLine = "meet at the north gate after the raid, bring potions";

void BM_HtmlCtrlSetText(benchmark::State& state) {
    // Static because the library may enter this function several times while it settles the
    // iteration count; setup runs once and stays outside the timed loop.
    static HtmlSystem* system = [] {
        auto* s = new HtmlSystem;
        s->initialise();
        return s;
    }();
    (void)system;
    HtmlCtrl* ctrl = HtmlCtrl::create("");
    // Paired with the release after the loop, so the control outlives every setText.
    ctrl->retain();
    ctrl->setContentSize(engine::Size(400, 2000));
    std::string markup = chatMarkup();
    for (auto _ : state) ctrl->setText(markup);
    ctrl->release();
}

void BM_XmlLayerParse(benchmark::State& state) {
    std::string markup = chatMarkup();
    XMLHandler handler;
    ExpatParser parser;
    for (auto _ : state) benchmark::DoNotOptimize(parser.parseXMLString(handler, markup));
}

void BM_FreeTypeTextMeasure(benchmark::State& state) {
    engine::FontDefinition font;
    // Must match the 20 pixels set in BM_FreeTypeAdvances, or the two timings measure different
    // work.
    font.fontSize = 20;
    for (auto _ : state) benchmark::DoNotOptimize(engine::FreeTypeText::measure(kLine, font));
}

// The least any measure does: one advance per character from the face that has it.
void BM_FreeTypeAdvances(benchmark::State& state) {
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face system, fallback;
    FT_New_Face(library, engine::Platform::systemFontPath().c_str(), 0, &system);
    FT_New_Face(library, engine::Platform::fallbackFontPath().c_str(), 0, &fallback);
    for (auto _ : state) {
        // Set inside the loop, so sizing both faces counts towards each measure; width 0 means the
        // same as the height.
        FT_Set_Pixel_Sizes(system, 0, 20);
        FT_Set_Pixel_Sizes(fallback, 0, 20);
        FT_Fixed total = 0;
        for (const char* p = kLine; *p; ++p) {
            // Glyph index 0 means the face lacks the character, so the fallback face is asked
            // instead.
            FT_Face face = FT_Get_Char_Index(system, static_cast<unsigned char>(*p)) ? system : fallback;
            FT_Fixed advance = 0;
            // Scaled advances come in 16.16 fixed point: 10 pixels adds 655360 to the total.
            FT_Get_Advance(face, FT_Get_Char_Index(face, static_cast<unsigned char>(*p)), FT_LOAD_DEFAULT, &advance);
            total += advance;
        }
        benchmark::DoNotOptimize(total);
    }
    // Faces belong to the library, so they are closed before it.
    FT_Done_Face(system);
    FT_Done_Face(fallback);
    FT_Done_FreeType(library);
}

}  // namespace

BENCHMARK(BM_HtmlCtrlSetText);
BENCHMARK(BM_XmlLayerParse);
BENCHMARK(BM_FreeTypeTextMeasure);
BENCHMARK(BM_FreeTypeAdvances);

GC_BENCHMARK_MAIN({{"BM_HtmlCtrlSetText", "BM_XmlLayerParse"}, {"BM_FreeTypeTextMeasure", "BM_FreeTypeAdvances"}})
