#pragma once
// Rotation quaternion (x, y, z, w).

namespace swf {

struct Quaternion {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    Quaternion() = default;
    Quaternion(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

    // Unit length when the squared length exceeds 0.00001; otherwise (0, 0, 0, 1) and false.
    bool normalize();
    // A rotation of `degrees` about the axis; a zero axis gives (0, 0, 0, 1).
    void setAngleAxis(float degrees, float ax, float ay, float az);
};

}  // namespace swf
