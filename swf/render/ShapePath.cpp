#include "swf/render/ShapePath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace swf {

namespace {

// Whether the straight edge from (x0, y0) to (x1, y1) crosses the ray from (x, y)
// towards +x; an end point on the ray counts on one side only.
bool lineCrosses(float x0, float y0, float x1, float y1, float x, float y) {
    const float along = x0 * (y1 - y0) + (x1 - x0) * (y - y0);
    const float ray = x * (y1 - y0);
    if (y0 < y && y <= y1) return along > ray;
    if (y1 <= y && y < y0) return ray > along;
    return false;
}

// How many times the quadratic curve crosses the ray from (x, y) towards +x, at
// parameters in [0, 1).
int curveCrossings(float x0, float y0, float cx, float cy, float x1, float y1, float x, float y) {
    if (y > std::max({y0, y1, cy}) || y < std::min({y0, y1, cy}) || x > std::max({x0, x1, cx})) return 0;
    const float qa = y0 - 2 * cy + y1;
    const float qb = 2 * (cy - y0);
    const float qk = y0 - y;
    const float d = qb * qb - 4 * qa * qk;
    if (d < 0) return 0;
    const float root = std::sqrt(d);
    const float q = qb < 0 ? -0.5f * (qb - root) : -0.5f * (qb + root);
    const auto xAt = [&](float t) { return x0 + 2 * (cx - x0) * t + (x0 - 2 * cx + x1) * t * t; };
    int count = 0;
    if (qa != 0) {
        const float t1 = q / qa;
        if (t1 >= 0 && t1 < 1 && xAt(t1) > x) ++count;
    }
    if (q != 0) {
        const float t2 = qk / q;
        if (t2 >= 0 && t2 < 1 && xAt(t2) > x) ++count;
    }
    return count;
}

}  // namespace

void Path::reset(float startX, float startY, int fill0, int fill1, int line) {
    m_fill0 = fill0;
    m_fill1 = fill1;
    m_line = line;
    m_ax = startX;
    m_ay = startY;
    m_edges.resize(0);
}

bool Path::pointTest(float x, float y) const {
    if (isEmpty() || m_fill0 < 0) return false;
    x *= 20.0f;
    y *= 20.0f;
    uint8_t crossings = 0;
    float x0 = m_ax;
    float y0 = m_ay;
    for (const Edge& edge : m_edges) {
        if (edge.isStraight())
            crossings += lineCrosses(x0, y0, edge.m_ax, edge.m_ay, x, y) ? 1 : 0;
        else
            crossings += static_cast<uint8_t>(curveCrossings(x0, y0, edge.m_cx, edge.m_cy, edge.m_ax, edge.m_ay, x, y));
        x0 = edge.m_ax;
        y0 = edge.m_ay;
    }
    return (crossings & 1) != 0;
}

}  // namespace swf
