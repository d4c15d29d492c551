/*
 * Reads colour transforms from a bit-packed stream, composes them and applies them to colours.
 * Both record forms go through one read, which first sets the neutral terms so that those absent
 * from the stream leave a channel unchanged.
 */
#include "swf/core/CxForm.h"

#include "swf/core/Finite.h"
#include "swf/core/Stream.h"

namespace swf {

const CxForm CxForm::identity;

namespace {

uint8_t toByte(float v) {
    // The negated test also sends NaN to 0.
    if (!(v > 0.0f)) return 0;
    if (!(v < 255.0f)) return 255;
    return static_cast<uint8_t>(static_cast<int>(v));
}

}  // namespace

void CxForm::read(Stream* in, bool withAlpha) {
    in->align();
    const bool hasAdd = in->readBool();
    const bool hasMult = in->readBool();
    const int bits = in->readUInt(4);
    const int channels = withAlpha ? 4 : 3;
    for (int c = 0; c < 4; ++c) {
        m_[c][MULT] = 1;
        m_[c][ADD] = 0;
    }
    if (hasMult) {
        // Signed 8.8 fixed point: a raw 128 gives 0.5. The multipliers stand before the additions
        // in the stream.
        for (int c = 0; c < channels; ++c) m_[c][MULT] = infinite_to_zero(float(in->readSInt(bits)) / 256.0f);
    }
    if (hasAdd) {
        for (int c = 0; c < channels; ++c) m_[c][ADD] = infinite_to_zero(float(in->readSInt(bits)));
    }
}

void CxForm::read_rgba(Stream* in) { read(in, true); }

void CxForm::read_rgb(Stream* in) { read(in, false); }

void CxForm::concatenate(const CxForm& other) {
    for (int c = 0; c < 4; ++c) {
        // The addition comes first because it needs the old multiplier: multiplier 0.5, addition
        // 10 and other's addition 20 give 0.5 * 20 + 10 = 20.
        m_[c][ADD] = infinite_to_zero(m_[c][MULT] * other.m_[c][ADD] + m_[c][ADD]);
        m_[c][MULT] = infinite_to_zero(m_[c][MULT] * other.m_[c][MULT]);
    }
}

Color CxForm::transform(const Color& c) const {
    return Color(toByte(float(c.m_r) * m_[RED][MULT] + m_[RED][ADD]),
                 toByte(float(c.m_g) * m_[GREEN][MULT] + m_[GREEN][ADD]),
                 toByte(float(c.m_b) * m_[BLUE][MULT] + m_[BLUE][ADD]),
                 toByte(float(c.m_a) * m_[ALPHA][MULT] + m_[ALPHA][ADD]));
}

void CxForm::clamp() {
    for (int c = 0; c < 4; ++c) {
        float& mult = m_[c][MULT];
        float& add = m_[c][ADD];
        mult = mult > 0.0f ? (mult < 1.0f ? mult : 1.0f) : 0.0f;
        add = add > -255.0f ? (add < 255.0f ? add : 255.0f) : -255.0f;
    }
}

}  // namespace swf
