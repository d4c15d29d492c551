/*
 * Reads a shape's line record, in a short form or the longer DefineShape4 form, and later passes
 * its colour and width to the render handler.
 */
#include "swf/render/LineStyle.h"

#include "swf/core/Stream.h"
#include "swf/runtime/RenderHandler.h"

namespace swf {

namespace {

constexpr int kDefineShape4 = 83;

}  // namespace

void LineStyle::read(Stream* in, int tagType, MovieDefinitionSub* movie) {
    // A stored width of 30 becomes 1.5 pixels.
    m_width = static_cast<float>(in->readU16()) / 20.0f;
    if (tagType != kDefineShape4) {
        m_color.read(in, tagType);
        return;
    }
    m_startCap = static_cast<uint8_t>(in->readUInt(2));
    m_join = static_cast<uint8_t>(in->readUInt(2));
    m_hasFill = in->readBool();
    m_noHScale = in->readBool();
    m_noVScale = in->readBool();
    m_pixelHinting = in->readBool();
    // Unused, but they must be consumed: with them the flags fill exactly 16 bits, and the fields
    // after them start at the right place.
    in->readUInt(5);
    m_noClose = in->readBool();
    m_endCap = static_cast<uint8_t>(in->readUInt(2));
    if (m_join == kMiterJoin) m_miterLimitFactor = static_cast<uint16_t>(in->readU16());
    if (m_hasFill)
        m_fill.read(in, kDefineShape4, movie);
    else
        m_color.read_rgba(in);
}

void LineStyle::apply(float) const {
    RenderHandler* handler = getRenderHandler();
    if (!handler) return;
    handler->lineStyleColor(m_color);
    handler->lineStyleWidth(m_width);
}

}  // namespace swf
