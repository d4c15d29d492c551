#include "swf/render/CurveFlattening.h"

#include <algorithm>

#include "swf/render/ShapeCharacterDef.h"

namespace swf {

namespace {

constexpr float kFinestShare = 1.0f / 65536;
// Each coarsening quarters the tolerance's reach; after this many every curve is flat.
constexpr int kMaxCoarsenings = 12;

// The larger side of the box round every finite start, control point and anchor; 0 for
// a shape without such points.
float extentOf(const ShapeCharacterDef& shape) {
    float xMin = INFINITY;
    float xMax = -INFINITY;
    float yMin = INFINITY;
    float yMax = -INFINITY;
    const auto widen = [&](float x, float y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        xMin = std::min(xMin, x);
        xMax = std::max(xMax, x);
        yMin = std::min(yMin, y);
        yMax = std::max(yMax, y);
    };
    for (const Path& path : shape.getPaths()) {
        if (path.isEmpty()) continue;
        widen(path.m_ax, path.m_ay);
        for (const Edge& edge : path.m_edges) {
            widen(edge.m_cx, edge.m_cy);
            widen(edge.m_ax, edge.m_ay);
        }
    }
    if (!(xMax >= xMin)) return 0;
    return std::max(xMax - xMin, yMax - yMin);
}

// How many working shapes the path is recorded for (an index past them is none).
int recordsOf(const Path& path, int fillStyles, int lineStyles) {
    const auto valid = [](int style, int count) { return style > 0 && style <= count; };
    return int(valid(path.m_fill0, fillStyles)) + int(valid(path.m_fill1, fillStyles)) +
           int(valid(path.m_line, lineStyles));
}

// Counts points until the count passes the limit.
class PointCounter {
public:
    explicit PointCounter(long long limit) : m_limit(limit) {}

    void operator()(float, float) { ++m_count; }
    void add(long long points) { m_count += points; }
    bool full() const { return m_count > m_limit; }
    long long count() const { return m_count; }

private:
    long long m_limit;
    long long m_count = 0;
};

// Whether the shape's points at the tolerance fit the limit.
bool fits(const ShapeCharacterDef& shape, int fillStyles, int lineStyles, float tolerance, int limit) {
    PointCounter total(limit);
    for (const Path& path : shape.getPaths()) {
        const int records = recordsOf(path, fillStyles, lineStyles);
        if (records == 0 || path.isEmpty()) continue;
        PointCounter points(limit);
        points.add(1);
        float x = path.m_ax;
        float y = path.m_ay;
        for (const Edge& edge : path.m_edges) {
            if (edge.isStraight())
                points.add(1);
            else
                flattenCurve(x, y, edge.m_cx, edge.m_cy, edge.m_ax, edge.m_ay, tolerance, points);
            x = edge.m_ax;
            y = edge.m_ay;
            if (points.full()) return false;
        }
        total.add(points.count() * records);
        if (total.full()) return false;
    }
    return true;
}

}  // namespace

float shapeFlatteningTolerance(const ShapeCharacterDef& shape, int fillStyles, int lineStyles, float tolerance,
                               int pointLimit, bool* coarsened) {
    float result = std::max(tolerance, extentOf(shape) * kFinestShare);
    *coarsened = false;
    for (int i = 0; i < kMaxCoarsenings && !fits(shape, fillStyles, lineStyles, result, pointLimit); ++i) {
        result *= 4;
        *coarsened = true;
    }
    return result;
}

}  // namespace swf
