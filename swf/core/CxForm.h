#pragma once
// Colour transform: per channel (red, green, blue, alpha) a multiplier (1 = unchanged)
// and an addition in colour units. Every element computed or read is stored as 0 when it
// is not finite.

#include "swf/core/Color.h"

namespace swf {

class Stream;

class CxForm {
public:
    enum Channel { RED = 0, GREEN = 1, BLUE = 2, ALPHA = 3 };
    enum Term { MULT = 0, ADD = 1 };

    // m_[channel][MULT], m_[channel][ADD]
    float m_[4][2] = {{1, 0}, {1, 0}, {1, 0}, {1, 0}};

    static const CxForm identity;

    constexpr CxForm() = default;

    // CXFORMWITHALPHA: multipliers in 8.8, additions as read.
    void read_rgba(Stream* in);
    // CXFORM: the same without alpha terms (alpha multiplier 1, addition 0).
    void read_rgb(Stream* in);

    // this = this o other: `other` applies first.
    void concatenate(const CxForm& other);
    // Each channel c * multiplier + addition, clamped to 0..255 and truncated.
    Color transform(const Color& c) const;
    // Multipliers into [0, 1], additions into [-255, 255]; NaN gives 0 and -255.
    void clamp();

private:
    void read(Stream* in, bool withAlpha);
};

}  // namespace swf
