/*
 * Defines small structs that are copied by value and own no resources. Comparisons are exact, with
 * no tolerance for rounding, so coordinates that went through a transform may differ from the
 * originals. Mat4 works on Point through transformPoint, and its larger methods live in
 * Geometry.cpp.
 */
#pragma once
// Value types of the engine: points, sizes, rectangles, colours, blend functions and the
// 4x4 transform.

#include <cstdint>

namespace engine {

struct Point {
    float x = 0, y = 0;
    Point() = default;
    Point(float x_, float y_) : x(x_), y(y_) {}
    Point operator+(const Point& o) const { return Point(x + o.x, y + o.y); }
    Point operator-(const Point& o) const { return Point(x - o.x, y - o.y); }
    Point operator*(float s) const { return Point(x * s, y * s); }
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Point& o) const { return !(*this == o); }
};

struct Size {
    float width = 0, height = 0;
    Size() = default;
    Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
};

struct Rect {
    Point origin;
    Size size;
    Rect() = default;
    Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    // All four edges count as inside, so a point on the border between two adjoining rectangles is
    // in both. A negative width or height contains nothing.
    bool containsPoint(const Point& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // True unless one rectangle lies wholly to one side of the other. Touching edges count: spans
    // 0..10 and 10..20 intersect.
    bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
};

struct Color3B {
    uint8_t r = 0, g = 0, b = 0;
    Color3B() = default;
    Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct Color4B {
    // The default is fully transparent black, since alpha starts at 0 too.
    uint8_t r = 0, g = 0, b = 0, a = 0;
    Color4B() = default;
    Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct Color4F {
    float r = 0, g = 0, b = 0, a = 0;
    Color4F() = default;
    Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Scales 0..255 to 0..1, so 255 gives 1 and 51 gives 0.2. Colour is not multiplied by alpha.
    // Being explicit, the conversion has to be written out by the caller.
    explicit Color4F(const Color4B& c) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
};

// GL blend factors of source and destination.
struct BlendFunc {
    // The default pair suits colours already multiplied by their alpha. Writing the factors as
    // numbers lets this header do without the GL headers.
    uint32_t src = 1;           // GL_ONE
    uint32_t dst = 0x0303;      // GL_ONE_MINUS_SRC_ALPHA
    BlendFunc() = default;
    BlendFunc(uint32_t src_, uint32_t dst_) : src(src_), dst(dst_) {}
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
};

// Column-major 4x4 matrix, as GL takes it.
struct Mat4 {
    // Translation sits in m[12] to m[14], and the 2D part in m[0], m[1], m[4] and m[5].
    float m[16];

    Mat4();  // identity
    static Mat4 ortho(float left, float right, float bottom, float top, float nearZ, float farZ);
    static Mat4 translation(float x, float y, float z);
    static Mat4 scale(float x, float y, float z);
    static Mat4 rotationZ(float radians);

    // Applies o first, then this matrix.
    Mat4 operator*(const Mat4& o) const;
    // Takes the point as z = 0 and w = 1 and does no perspective divide.
    Point transformPoint(const Point& p) const;
    // The inverse of a 2D affine transform (rotation, scale and translation in x/y).
    Mat4 inverseAffine() const;
};

}  // namespace engine
