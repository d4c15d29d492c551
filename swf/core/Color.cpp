/*
 * Reads colours byte by byte from a tag stream, red first and alpha last, and blends two colours
 * channel by channel with lerpChannel.
 */
#include "swf/core/Color.h"

#include "swf/core/Finite.h"
#include "swf/core/Stream.h"

namespace swf {

namespace {

// A t outside 0..1 (a script's) leaves the int range saturated rather than undefined.
uint8_t lerpChannel(uint8_t a, uint8_t b, float t) {
    // The added 0.5 makes the truncation round: from 10 to 13 at t 0.5 gives 11.5 + 0.5 = 12.
    const float v = float(a) + t * (float(b) - float(a)) + 0.5f;
    return static_cast<uint8_t>(truncate_to_int(v));
}

}  // namespace

void Color::read_rgb(Stream* in) {
    m_r = static_cast<uint8_t>(in->readU8());
    m_g = static_cast<uint8_t>(in->readU8());
    m_b = static_cast<uint8_t>(in->readU8());
    m_a = 255;
}

void Color::read_rgba(Stream* in) {
    read_rgb(in);
    m_a = static_cast<uint8_t>(in->readU8());
}

void Color::read(Stream* in, int tagType) {
    if (tagType < 23)
        read_rgb(in);
    else
        read_rgba(in);
}

void Color::setLerp(const Color& a, const Color& b, float t) {
    m_r = lerpChannel(a.m_r, b.m_r, t);
    m_g = lerpChannel(a.m_g, b.m_g, t);
    m_b = lerpChannel(a.m_b, b.m_b, t);
    m_a = lerpChannel(a.m_a, b.m_a, t);
}

}  // namespace swf
