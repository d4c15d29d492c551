#pragma once
// 3D vector, line and plane of the player's 3D transforms (no finiteness filtering).

#include <cmath>

namespace swf {

struct vector3df {
    float x = 0;
    float y = 0;
    float z = 0;

    vector3df() = default;
    vector3df(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    float dot(const vector3df& o) const { return x * o.x + y * o.y + z * o.z; }
    float getLength() const { return std::sqrt(x * x + y * y + z * z); }
    // A zero vector gives non-finite components.
    void normalize() {
        const float length = getLength();
        x /= length;
        y /= length;
        z /= length;
    }
};

// A line (or ray) through two points.
struct line3d {
    vector3df start;
    vector3df end;

    line3d() = default;
    line3d(const vector3df& from, const vector3df& to) : start(from), end(to) {}
};

// Points p on the plane satisfy normal . p + d = 0.
struct plane3d {
    vector3df normal;
    float d = 0;

    // False (and no output) when the line runs parallel to the plane.
    bool getIntersectionWithLine(const vector3df& point, const vector3df& direction, vector3df& out) const {
        const float along = normal.dot(direction);
        if (along == 0.0f) return false;
        const float t = -(normal.dot(point) + d) / along;
        out = vector3df(point.x + t * direction.x, point.y + t * direction.y, point.z + t * direction.z);
        return true;
    }
};

}  // namespace swf
