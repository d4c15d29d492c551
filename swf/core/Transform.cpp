/*
 * Implements a 4x4 transform that acts on column vectors. The post operations multiply on the
 * right, so the operation added last is the first one applied to a point. Points go through rows 0
 * to 2 with translation, directions without it. Plane intersection builds on these: it finds the
 * hit in outer coordinates, then maps it back through an inverted copy.
 */
#include "swf/core/Transform.h"

#include <cmath>

#include "swf/core/Quaternion.h"

namespace swf {

// Places the 2x3 matrix in columns 0, 1 and 3 of the first two rows. The other ten elements keep
// their identity defaults, so z passes through unchanged.
Transform::Transform(const Matrix& matrix) {
    m[0] = matrix.m00;
    m[1] = matrix.m01;
    m[3] = matrix.m02;
    m[4] = matrix.m10;
    m[5] = matrix.m11;
    m[7] = matrix.m12;
}

void Transform::postMultiply(const Transform& other) {
    // Both operands are copied because the loop overwrites this object while still reading it, and
    // `other` may be this same object.
    const Transform a = *this;
    const Transform b = other;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.at(r, k) * b.at(k, c);
            at(r, c) = sum;
        }
    }
}

void Transform::postTranslate(float x, float y, float z) {
    // Equals a right multiplication by a translation matrix, which changes column 3 only. Columns
    // 0 to 2 are just read, so no copy is needed. The offset is in local units: with m[0] = 2 and
    // the rest identity, x = 5 adds 10 to m[3].
    for (int r = 0; r < 4; ++r) at(r, 3) += x * at(r, 0) + y * at(r, 1) + z * at(r, 2);
}

void Transform::postRotateQuat(float x, float y, float z, float w) {
    Quaternion q(x, y, z, w);
    // The matrix formula below holds for unit quaternions only. For example (0, 0, 1, 1)
    // normalizes to about (0, 0, 0.707, 0.707), which gives m[0] = 0, m[1] = -1 and m[4] = 1: a
    // quarter turn taking +x to +y.
    q.normalize();
    x = q.x;
    y = q.y;
    z = q.z;
    w = q.w;
    Transform rotation;
    rotation.m[0] = 1 - 2 * (y * y + z * z);
    rotation.m[1] = 2 * (x * y - z * w);
    rotation.m[2] = 2 * (x * z + y * w);
    rotation.m[4] = 2 * (x * y + z * w);
    rotation.m[5] = 1 - 2 * (x * x + z * z);
    rotation.m[6] = 2 * (y * z - x * w);
    rotation.m[8] = 2 * (x * z - y * w);
    rotation.m[9] = 2 * (y * z + x * w);
    rotation.m[10] = 1 - 2 * (x * x + y * y);
    postMultiply(rotation);
}

void Transform::invert() {
    // `a` aliases the elements being replaced, so all sixteen results are collected in `inv` and m
    // is written only at the end. Each entry is a signed 3x3 cofactor, already in transposed
    // position.
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands the determinant along the first row, reusing the cofactors of that row, which the
    // transposition put at 0, 4, 8 and 12.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    for (int i = 0; i < 16; ++i) m[i] = inv[i] / det;
}

void Transform::transform(vector3df* out, const vector3df& v) const {
    // Copied so that `out` may point at `v`; otherwise the new x would enter the sums for y and z.
    const vector3df in = v;
    out->x = m[0] * in.x + m[1] * in.y + m[2] * in.z + m[3];
    out->y = m[4] * in.x + m[5] * in.y + m[6] * in.z + m[7];
    out->z = m[8] * in.x + m[9] * in.y + m[10] * in.z + m[11];
}

// For directions: column 3 is left out, so moving the transform does not change the result.
// Lengths still follow its scale.
void Transform::transformNoTranslate(vector3df* out, const vector3df& v) const {
    const vector3df in = v;
    out->x = m[0] * in.x + m[1] * in.y + m[2] * in.z;
    out->y = m[4] * in.x + m[5] * in.y + m[6] * in.z;
    out->z = m[8] * in.x + m[9] * in.y + m[10] * in.z;
}

// Every failing path returns before `local` is written, so the caller's vector keeps its value
// when the answer is false.
bool Transform::intersectLocalPlane(const vector3df& start, const vector3df& direction, vector3df* local) const {
    vector3df origin;
    transform(&origin, vector3df(0, 0, 0));
    plane3d plane;
    // The image of the local z axis serves as the normal. It is a direction, so translation must
    // not enter, and it is normalized because the transform may scale it.
    transformNoTranslate(&plane.normal, vector3df(0, 0, 1));
    plane.normal.normalize();
    // Chosen so that normal . p + d is 0 at the transformed origin: with normal (0, 0, 1) and the
    // origin at z = 5, d is -5.
    plane.d = -plane.normal.dot(origin);
    vector3df hit;
    if (!plane.getIntersectionWithLine(start, direction, hit)) return false;
    // Inverts a copy, since invert works in place and this method is const.
    Transform inverse = *this;
    inverse.invert();
    // The line test alone does not catch a flattened transform: an x scale of 0 still leaves a
    // usable normal, but the determinant is 0 and the division yields infinities or NaN. Checking
    // here keeps them out of the result.
    for (float element : inverse.m) {
        if (!std::isfinite(element)) return false;
    }
    inverse.transform(local, hit);
    return true;
}

}  // namespace swf
