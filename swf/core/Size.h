#pragma once
// A width and a height in whole pixels.

namespace swf {

struct Size {
    int m_width = 0;
    int m_height = 0;

    Size() = default;
    Size(int width, int height) : m_width(width), m_height(height) {}
};

}  // namespace swf
