#pragma once
// How a shape's outline is stroked. Only the width and the colour reach the renderer; the
// fill and the flags of the richer outlines are kept and copied.

#include <cstdint>

#include "swf/core/Color.h"
#include "swf/render/FillStyle.h"

namespace swf {

class MovieDefinitionSub;
class Stream;

class LineStyle {
public:
    // The join whose record carries a miter limit factor.
    static constexpr int kMiterJoin = 2;

    LineStyle() = default;

    // One LINESTYLE (or, for DefineShape4, LINESTYLE2) record: the width in twips, then
    // the colour, or the flags with an optional miter factor and either a fill (the
    // colour stays opaque white) or the colour.
    void read(Stream* in, int tagType, MovieDefinitionSub* movie);
    // The colour, then the width, to the render handler (when there is one); the ratio
    // is not used.
    void apply(float ratio) const;

    // Pixels.
    float m_width = 0;
    Color m_color;
    FillStyle m_fill;
    uint8_t m_startCap = 0;
    uint8_t m_join = 0;
    bool m_hasFill = false;
    bool m_noHScale = false;
    bool m_noVScale = false;
    bool m_pixelHinting = false;
    bool m_noClose = false;
    uint8_t m_endCap = 0;
    uint16_t m_miterLimitFactor = 0;
};

}  // namespace swf
