/*
 * Builds, combines, inverts and applies 2x3 transforms. Methods that overwrite elements they still
 * need work from a copy taken first. Computed elements pass through infinite_to_zero before they
 * are stored, while transformed points are stored as they come out.
 */
#include "swf/core/Matrix.h"

#include <cmath>

#include "swf/core/Finite.h"
#include "swf/core/Stream.h"

namespace swf {

const Matrix Matrix::identity;

void Matrix::read(Stream* in) {
    in->align();
    // Parts missing from the record keep their identity values: scale 1, no skew, no translation.
    setIdentity();
    if (in->readBool()) {
        const int bits = in->readUInt(5);
        // A raw value of 98304 gives 98304 / 65536 = 1.5.
        m00 = infinite_to_zero(static_cast<float>(in->readSInt(bits)) / 65536.0f);
        m11 = infinite_to_zero(static_cast<float>(in->readSInt(bits)) / 65536.0f);
    }
    if (in->readBool()) {
        const int bits = in->readUInt(5);
        // m10 comes before m01 in the stream, so these two reads must not be swapped.
        m10 = infinite_to_zero(static_cast<float>(in->readSInt(bits)) / 65536.0f);
        m01 = infinite_to_zero(static_cast<float>(in->readSInt(bits)) / 65536.0f);
    }
    const int bits = in->readUInt(5);
    if (bits > 0) {
        // Twenty twips make a pixel: a raw value of 30 gives 1.5. A bit count of 0 leaves the
        // translation at 0.
        m02 = infinite_to_zero(static_cast<float>(in->readSInt(bits)) / 20.0f);
        m12 = infinite_to_zero(static_cast<float>(in->readSInt(bits)) / 20.0f);
    }
}

void Matrix::concatenate(const Matrix& o) {
    const Matrix t = *this;
    m00 = infinite_to_zero(t.m00 * o.m00 + t.m01 * o.m10);
    m01 = infinite_to_zero(t.m00 * o.m01 + t.m01 * o.m11);
    m02 = infinite_to_zero(t.m00 * o.m02 + t.m01 * o.m12 + t.m02);
    m10 = infinite_to_zero(t.m10 * o.m00 + t.m11 * o.m10);
    m11 = infinite_to_zero(t.m10 * o.m01 + t.m11 * o.m11);
    m12 = infinite_to_zero(t.m10 * o.m02 + t.m11 * o.m12 + t.m12);
}

void Matrix::concatenateTranslation(float tx, float ty) {
    // The offset passes through the scale and rotation before it is added: with m00 = 2, m01 = 0
    // and m02 = 3, a tx of 5 gives 13.
    m02 = infinite_to_zero(m00 * tx + m01 * ty + m02);
    m12 = infinite_to_zero(m10 * tx + m11 * ty + m12);
}

void Matrix::concatenateScale(float scale) {
    m00 = infinite_to_zero(m00 * scale);
    m01 = infinite_to_zero(m01 * scale);
    m10 = infinite_to_zero(m10 * scale);
    m11 = infinite_to_zero(m11 * scale);
}

void Matrix::setScaleRotation(float scaleX, float scaleY, float angle) {
    const float co = std::cos(angle);
    const float si = std::sin(angle);
    // A quarter turn with scales 2 and 3 gives about 0, -3, 2, 0, so the point (1, 0) lands near
    // (0, 2).
    m00 = infinite_to_zero(co * scaleX);
    m01 = infinite_to_zero(-si * scaleY);
    m10 = infinite_to_zero(si * scaleX);
    m11 = infinite_to_zero(co * scaleY);
}

void Matrix::setLerp(const Matrix& a, const Matrix& b, float t) {
    // Elements are blended one by one and t is not clamped: 0 gives a, 1 gives b, and values
    // outside that range extrapolate.
    m00 = infinite_to_zero(a.m00 + t * (b.m00 - a.m00));
    m01 = infinite_to_zero(a.m01 + t * (b.m01 - a.m01));
    m02 = infinite_to_zero(a.m02 + t * (b.m02 - a.m02));
    m10 = infinite_to_zero(a.m10 + t * (b.m10 - a.m10));
    m11 = infinite_to_zero(a.m11 + t * (b.m11 - a.m11));
    m12 = infinite_to_zero(a.m12 + t * (b.m12 - a.m12));
}

void Matrix::setInverse(const Matrix& source) {
    // The copy allows a matrix to be inverted into itself.
    const Matrix m = source;
    const float det = m.m11 * m.m00 - m.m01 * m.m10;
    if (det == 0.0f) {
        *this = Matrix(1, 0, infinite_to_zero(-m.m02), 0, 1, infinite_to_zero(-m.m12));
        return;
    }
    m00 = infinite_to_zero(m.m11 / det);
    m11 = infinite_to_zero(m.m00 / det);
    m01 = infinite_to_zero(-m.m01 / det);
    m10 = infinite_to_zero(-m.m10 / det);
    // Uses the inverted elements set just above, so the translation must come last. For x' = 2x +
    // 10, m00 becomes 0.5 and m02 becomes -(0.5 * 10) = -5.
    m02 = infinite_to_zero(-(m00 * m.m02 + m01 * m.m12));
    m12 = infinite_to_zero(-(m10 * m.m02 + m11 * m.m12));
}

void Matrix::transform(Point* result, const Point& p) const {
    // Copied because result may point to p itself, as it does when the rectangle version maps its
    // corners.
    const Point in = p;
    result->m_x = m00 * in.m_x + m01 * in.m_y + m02;
    result->m_y = m10 * in.m_x + m11 * in.m_y + m12;
}

void Matrix::transformByInverse(Point* result, const Point& p) const {
    Matrix inverse;
    inverse.setInverse(*this);
    inverse.transform(result, p);
}

void Matrix::transform(Rect* bound) const {
    Point corners[4] = {Point(bound->m_x_min, bound->m_y_min), Point(bound->m_x_max, bound->m_y_min),
                        Point(bound->m_x_max, bound->m_y_max), Point(bound->m_x_min, bound->m_y_max)};
    for (Point& corner : corners) transform(&corner, corner);
    // Starts from a real corner rather than 0, which might lie outside the box. A quarter turn
    // with m01 = -1 and m10 = 1 maps x 0..4, y 0..2 to x -2..0, y 0..4.
    Rect result(corners[0].m_x, corners[0].m_x, corners[0].m_y, corners[0].m_y);
    for (const Point& corner : corners) {
        if (corner.m_x < result.m_x_min) result.m_x_min = corner.m_x;
        if (corner.m_x > result.m_x_max) result.m_x_max = corner.m_x;
        if (corner.m_y < result.m_y_min) result.m_y_min = corner.m_y;
        if (corner.m_y > result.m_y_max) result.m_y_max = corner.m_y;
    }
    *bound = result;
}

// The direction of the mapped x axis, from -pi to pi. A mirrored x scale of -1 therefore reads as
// a half turn.
float Matrix::getRotation() const { return std::atan2(m10, m00); }

}  // namespace swf
