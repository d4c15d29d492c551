#pragma once
// Bounds in pixels, in the field order of the SWF RECT record.

#include "swf/core/Point.h"

namespace swf {

class Stream;

struct Rect {
    float m_x_min = 0;
    float m_x_max = 0;
    float m_y_min = 0;
    float m_y_max = 0;

    Rect() = default;
    Rect(float xMin, float xMax, float yMin, float yMax) : m_x_min(xMin), m_x_max(xMax), m_y_min(yMin), m_y_max(yMax) {}

    // The SWF RECT record: aligned, a 5-bit count n, four signed n-bit twip values.
    void read(Stream* in);
    void setLerp(const Rect& a, const Rect& b, float t);
    // Grows to enclose the other rectangle.
    void expand_to_rect(const Rect& other);
    // Edges count as inside.
    bool pointTest(float x, float y) const {
        return x >= m_x_min && x <= m_x_max && y >= m_y_min && y <= m_y_max;
    }
    // The rectangles overlap; sharing only an edge counts.
    bool bound_test(const Rect& other) const {
        return !(m_x_max < other.m_x_min || m_x_min > other.m_x_max || m_y_min > other.m_y_max ||
                 m_y_max < other.m_y_min);
    }
    // Collapses onto the point.
    void setToPoint(float x, float y) {
        m_x_min = m_x_max = x;
        m_y_min = m_y_max = y;
    }
    void setToPoint(const Point& p) { setToPoint(p.m_x, p.m_y); }
    // Grows just enough to contain the point.
    void expandToPoint(float x, float y);
    void expandToPoint(const Point& p) { expandToPoint(p.m_x, p.m_y); }
    // 0 (x min, y min), 1 (x max, y min), 2 (x max, y max), 3 (x min, y max); any other
    // index takes x max, with y min below 2 and y max from 2 on.
    Point getCorner(int index) const;
    void print() const;
    float width() const { return m_x_max - m_x_min; }
    float height() const { return m_y_max - m_y_min; }
    void twipsToPixels() {}
    void pixelsToTwips() {}
};

}  // namespace swf
