/*
 * Builds affine matrices from decomposed transforms and inverts them.
 */
#include "platform/dbones/Geometry.h"

#include <cmath>

namespace dbones {

Matrix Matrix::inverted() const {
    float det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) return Matrix();
    Matrix m;
    m.a = d / det;
    m.b = -b / det;
    m.c = -c / det;
    m.d = a / det;
    // The translation is undone through the already inverted axes: a scale of 2 with tx 10 gives a
    // = 0.5 and tx = -5.
    m.tx = -(m.a * tx + m.c * ty);
    m.ty = -(m.b * tx + m.d * ty);
    return m;
}

Matrix DBTransform::toMatrix() const {
    Matrix m;
    m.a = scaleX * std::cos(skewY);
    m.b = scaleX * std::sin(skewY);
    m.c = -scaleY * std::sin(skewX);
    m.d = scaleY * std::cos(skewX);
    m.tx = x;
    m.ty = y;
    return m;
}

}  // namespace dbones
