#pragma once
// Bounds in pixels, in the field order of the SWF RECT record.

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
    void print() const;
    float width() const { return m_x_max - m_x_min; }
    float height() const { return m_y_max - m_y_min; }
    void twipsToPixels() {}
    void pixelsToTwips() {}
};

}  // namespace swf
