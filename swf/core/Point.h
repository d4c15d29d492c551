#pragma once
// A position in pixels.

#include <cmath>
#include <cstring>

namespace swf {

struct Point {
    float m_x = 0;
    float m_y = 0;

    Point() = default;
    Point(float x, float y) : m_x(x), m_y(y) {}

    float getLength() const { return std::sqrt(m_x * m_x + m_y * m_y); }
    bool bitwiseEqual(const Point& other) const { return std::memcmp(this, &other, sizeof(Point)) == 0; }
    // Geometry is kept in pixels already; these convert nothing.
    void twipsToPixels() {}
    void pixelsToTwips() {}
};

}  // namespace swf
