#pragma once
// Laid-out text as runs of glyphs that share a style: the font (or its id, looked up in
// the movie when needed), colour, underline, height and the pen position the run starts
// at. Static text reads them from its tag; edit text builds them when it lays out.

#include "swf/core/Array.h"
#include "swf/core/Color.h"
#include "swf/core/SmartPtr.h"
#include "swf/render/Font.h"
#include "swf/render/Glyph.h"

namespace swf {

class MovieDefinitionSub;

struct TextStyle {
    int m_fontId = -1;
    smart_ptr<Font> m_font;
    Color m_color;
    bool m_underline = false;
    float m_xOffset = 0;
    // The baseline.
    float m_yOffset = 0;
    // Pixels.
    float m_textHeight = 1.0f;
    // Whether the run sets the pen position or continues from the last one.
    bool m_hasXOffset = false;
    bool m_hasYOffset = false;
    // A missing font is looked up by id.
    bool m_fontLookup = true;

    // Finds the font by id in the movie when it is missing and may be looked up; a miss
    // is logged.
    void resolveFont(MovieDefinitionSub* movie);
};

struct TextGlyphRecord {
    TextStyle m_style;
    array<Glyph> m_glyphs;
};

}  // namespace swf
