/*
 * Decodes bounds from a SWF stream, blends two rectangles and grows one to take in points or
 * others. Growing only moves edges outward, so begin from a real point or rectangle: the default
 * of four zeros would keep the origin inside.
 */
#include "swf/core/Rect.h"

#include "swf/core/Log.h"
#include "swf/core/Stream.h"

namespace swf {

void Rect::read(Stream* in) {
    in->align();
    const int bits = in->readUInt(5);
    // The stream order is x min, x max, y min, y max. Values are twips, 20 to the pixel, so 11000
    // becomes 550.
    m_x_min = static_cast<float>(in->readSInt(bits)) / 20.0f;
    m_x_max = static_cast<float>(in->readSInt(bits)) / 20.0f;
    m_y_min = static_cast<float>(in->readSInt(bits)) / 20.0f;
    m_y_max = static_cast<float>(in->readSInt(bits)) / 20.0f;
}

// t is not clamped: 0 gives a, 1 gives b, and values outside that range extrapolate. Edges of 10
// and 30 at t 0.25 give 15.
void Rect::setLerp(const Rect& a, const Rect& b, float t) {
    m_x_min = a.m_x_min + t * (b.m_x_min - a.m_x_min);
    m_x_max = a.m_x_max + t * (b.m_x_max - a.m_x_max);
    m_y_min = a.m_y_min + t * (b.m_y_min - a.m_y_min);
    m_y_max = a.m_y_max + t * (b.m_y_max - a.m_y_max);
}

void Rect::expand_to_rect(const Rect& other) {
    if (other.m_x_min < m_x_min) m_x_min = other.m_x_min;
    if (other.m_y_min < m_y_min) m_y_min = other.m_y_min;
    if (other.m_x_max > m_x_max) m_x_max = other.m_x_max;
    if (other.m_y_max > m_y_max) m_y_max = other.m_y_max;
}

void Rect::expandToPoint(float x, float y) {
    if (x < m_x_min) m_x_min = x;
    if (y < m_y_min) m_y_min = y;
    if (x > m_x_max) m_x_max = x;
    if (y > m_y_max) m_y_max = y;
}

Point Rect::getCorner(int index) const {
    const float x = (index == 0 || index == 3) ? m_x_min : m_x_max;
    const float y = index < 2 ? m_y_min : m_y_max;
    return Point(x, y);
}

void Rect::print() const {
    logMsg("xmin = %g, ymin = %g, xmax = %g, ymax = %g\n", double(m_x_min), double(m_y_min), double(m_x_max),
           double(m_y_max));
}

}  // namespace swf
