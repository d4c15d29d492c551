/*
 * Builds and combines column-major transforms, with the element at column c and row r stored in
 * m[c * 4 + r]. Each factory starts from the identity and overwrites the few entries it needs.
 */
#include "platform/engine/Geometry.h"

#include <cmath>
#include <cstring>

namespace engine {

Mat4::Mat4() {
    std::memset(m, 0, sizeof m);
    m[0] = m[5] = m[10] = m[15] = 1;
}

// Maps l..r, b..t and the depth range to -1..1, so opposite bounds must differ. With l = 0 and r =
// 960, x = 480 lands on 0.
Mat4 Mat4::ortho(float l, float r, float b, float t, float n, float f) {
    Mat4 o;
    o.m[0] = 2 / (r - l);
    o.m[5] = 2 / (t - b);
    o.m[10] = -2 / (f - n);
    o.m[12] = -(r + l) / (r - l);
    o.m[13] = -(t + b) / (t - b);
    o.m[14] = -(f + n) / (f - n);
    return o;
}

Mat4 Mat4::translation(float x, float y, float z) {
    Mat4 o;
    o.m[12] = x;
    o.m[13] = y;
    o.m[14] = z;
    return o;
}

Mat4 Mat4::scale(float x, float y, float z) {
    Mat4 o;
    o.m[0] = x;
    o.m[5] = y;
    o.m[10] = z;
    return o;
}

Mat4 Mat4::rotationZ(float radians) {
    Mat4 o;
    float c = std::cos(radians), s = std::sin(radians);
    o.m[0] = c;
    o.m[1] = s;
    o.m[4] = -s;
    o.m[5] = c;
    return o;
}

// The right operand acts first: translation(10, 0, 0) * scale(2, 2, 1) takes x = 3 to 16.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float v = 0;
            for (int k = 0; k < 4; ++k) v += m[k * 4 + row] * o.m[col * 4 + k];
            r.m[col * 4 + row] = v;
        }
    return r;
}

Point Mat4::transformPoint(const Point& p) const {
    return Point(m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]);
}

Mat4 Mat4::inverseAffine() const {
    Mat4 r;
    float a = m[0], b = m[1], c = m[4], d = m[5], tx = m[12], ty = m[13];
    float det = a * d - b * c;
    // A transform that flattens the plane has no inverse, and the caller gets the identity.
    if (det == 0) return r;
    float inv = 1 / det;
    r.m[0] = d * inv;
    r.m[1] = -b * inv;
    r.m[4] = -c * inv;
    r.m[5] = a * inv;
    r.m[12] = (c * ty - d * tx) * inv;
    r.m[13] = (b * tx - a * ty) * inv;
    return r;
}

}  // namespace engine
