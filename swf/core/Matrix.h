#pragma once
// 2x3 affine transform in pixels: x' = m00 x + m01 y + m02, y' = m10 x + m11 y + m12.
// Every element computed or read is stored as 0 when it is not finite.

#include "swf/core/Point.h"
#include "swf/core/Rect.h"

namespace swf {

class Stream;

class Matrix {
public:
    float m00 = 1, m01 = 0, m02 = 0;
    float m10 = 0, m11 = 1, m12 = 0;

    static const Matrix identity;

    constexpr Matrix() = default;
    constexpr Matrix(float a00, float a01, float a02, float a10, float a11, float a12)
        : m00(a00), m01(a01), m02(a02), m10(a10), m11(a11), m12(a12) {}

    void setIdentity() { *this = Matrix(); }
    // The SWF MATRIX record: scales and rotate/skew in 16.16, translation in twips.
    void read(Stream* in);

    // this = this x other: `other` applies first.
    void concatenate(const Matrix& other);
    void concatenateTranslation(float tx, float ty);
    void concatenateScale(float scale);
    // Angle in radians; the translation stays.
    void setScaleRotation(float scaleX, float scaleY, float angle);
    void setLerp(const Matrix& a, const Matrix& b, float t);
    // With a zero determinant: the identity with the translation negated.
    void setInverse(const Matrix& m);

    void transform(Point* result, const Point& p) const;
    void transformByInverse(Point* result, const Point& p) const;
    // Replaces the rectangle by the bounding box of its four mapped corners.
    void transform(Rect* bound) const;
    float getRotation() const;
};

}  // namespace swf
