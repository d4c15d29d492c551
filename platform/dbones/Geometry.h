#pragma once
// Value types of the skeletal runtime: points, integer rectangles, colour transforms, the
// 2D affine matrix and the decomposed transform. Coordinates are those of the data: x to
// the right, y downwards, angles in radians.

#include <cstdint>

namespace dbones {

struct Point {
    float x = 0, y = 0;
    Point() = default;
    Point(float x_, float y_) : x(x_), y(y_) {}
};

struct Rectangle {
    int32_t x = 0, y = 0, width = 0, height = 0;
    Rectangle() = default;
    Rectangle(int32_t x_, int32_t y_, int32_t w, int32_t h) : x(x_), y(y_), width(w), height(h) {}
    bool operator==(const Rectangle& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// Offsets in colour units, multipliers as fractions.
struct ColorTransform {
    float alphaOffset = 0, redOffset = 0, greenOffset = 0, blueOffset = 0;
    float alphaMultiplier = 1, redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1;
};

// | a c tx |
// | b d ty |
struct Matrix {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Point transformPoint(float x, float y) const { return Point(a * x + c * y + tx, b * x + d * y + ty); }
    // The inverse; a singular matrix gives the identity.
    Matrix inverted() const;
};

// Position, the angles of the x axis (skewY) and of the y axis (skewX) and the two scales.
struct DBTransform {
    float x = 0, y = 0;
    float skewX = 0, skewY = 0;
    float scaleX = 1, scaleY = 1;

    Matrix toMatrix() const;
    // The rotation, when the axes turn together.
    float getRotation() const { return skewX; }
};

}  // namespace dbones
