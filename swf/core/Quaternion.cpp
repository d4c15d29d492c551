/*
 * Scales a quaternion to unit length and builds one from an angle and an axis, which need not be
 * of unit length because it is normalized first.
 */
#include "swf/core/Quaternion.h"

#include <cmath>

namespace swf {

bool Quaternion::normalize() {
    const float squared = x * x + y * y + z * z + w * w;
    if (squared > 0.00001f) {
        const float length = std::sqrt(squared);
        x /= length;
        y /= length;
        z /= length;
        w /= length;
        return true;
    }
    *this = Quaternion(0, 0, 0, 1);
    return false;
}

void Quaternion::setAngleAxis(float degrees, float ax, float ay, float az) {
    Quaternion axis(ax, ay, az, 0);
    if (!axis.normalize()) {
        *this = Quaternion(0, 0, 0, 1);
        return;
    }
    // Half the angle, in radians: 90 degrees about z gives 0.785, so z and w both come to about
    // 0.707.
    const float half = degrees * 0.5f * 3.14159265358979f / 180.0f;
    const float s = std::sin(half);
    *this = Quaternion(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

}  // namespace swf
