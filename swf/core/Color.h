#pragma once
// An RGBA colour of unsigned bytes (as a little-endian word: red low, alpha high).

#include <cstdint>

namespace swf {

class Stream;

struct Color {
    uint8_t m_r = 255;
    uint8_t m_g = 255;
    uint8_t m_b = 255;
    uint8_t m_a = 255;

    Color() = default;
    Color(uint8_t r, uint8_t g, uint8_t b, uint8_t a) : m_r(r), m_g(g), m_b(b), m_a(a) {}

    // Three bytes; alpha 255.
    void read_rgb(Stream* in);
    void read_rgba(Stream* in);
    // RGB for the early shape tags (types below 23), RGBA otherwise.
    void read(Stream* in, int tagType);
    // Each channel a + t (b - a), rounded.
    void setLerp(const Color& a, const Color& b, float t);
};

}  // namespace swf
