#pragma once
// 4x4 transform stored by rows: element (row, column) at row * 4 + column, translation at
// 3, 7 and 11. No finiteness filtering.

#include "swf/core/Matrix.h"
#include "swf/core/Vector3d.h"

namespace swf {

class Transform {
public:
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    Transform() = default;
    explicit Transform(const Matrix& matrix);

    void setIdentity() { *this = Transform(); }
    // this = this x other
    void postMultiply(const Transform& other);
    void postTranslate(float x, float y, float z);
    void postRotateQuat(float x, float y, float z, float w);
    // Adjugate over determinant; a zero determinant gives non-finite elements.
    void invert();
    // Rows 0 to 2 applied to (x, y, z, 1), no perspective divide.
    void transform(vector3df* out, const vector3df& v) const;
    void transformNoTranslate(vector3df* out, const vector3df& v) const;
    // Where the line through `start` along `direction` (outer coordinates) meets the
    // plane z = 0 of the coordinates this transform maps from, in those coordinates.
    // False for a line along the plane and for a flattened transform (a scale of 0),
    // which has no inverse.
    bool intersectLocalPlane(const vector3df& start, const vector3df& direction, vector3df* local) const;

    float& at(int row, int column) { return m[row * 4 + column]; }
    float at(int row, int column) const { return m[row * 4 + column]; }
};

}  // namespace swf
