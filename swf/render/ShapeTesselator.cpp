#include "swf/render/ShapeTesselator.h"

#include <GL/glu.h>

#include <cmath>

#include "swf/core/Point.h"
#include "swf/render/MeshSet.h"
#include "swf/render/ShapeCharacterDef.h"
#include "swf/render/TesselatorAccepter.h"
#include "swf/render/TessellationSettings.h"
#include "swf/render/VertexStore.h"

namespace swf {

namespace {

// Deeper halvings of one curve are not made: a curve gives at most 2^16 points.
constexpr int kMaxCurveDepth = 16;
// Twips within which the ends of two runs of edges are taken to meet.
constexpr float kMergeDistance = 1e-4f;

// One run of edges of a style, in twips; the side flag tells whether it was recorded for
// fill style 0.
struct Segment {
    bool m_side = false;
    array<Point> m_points;
};

// The outlines of one style gathered from the paths before they are tessellated.
class FinalShape {
public:
    void init(bool isLine, int style, float tolerance) {
        m_isLine = isLine;
        m_style = style;
        m_tolerance = tolerance;
    }

    bool isLine() const { return m_isLine; }
    int getStyle() const { return m_style; }
    array<Segment>& getSegments() { return m_segments; }

    void beginSegment(bool side, float x, float y) {
        m_current.m_side = side;
        m_current.m_points.resize(0);
        addLine(x, y);
    }

    void addLine(float x, float y) {
        m_current.m_points.push_back(Point(x, y));
        m_lastX = x;
        m_lastY = y;
    }

    void addCurve(float cx, float cy, float x1, float y1) { flatten(m_lastX, m_lastY, cx, cy, x1, y1, 0); }

    void endSegment() {
        if (m_current.m_points.size() == 0) return;
        m_segments.push_back(m_current);
        m_current.m_points.resize(0);
    }

    void clearSegments() { m_segments.resize(0); }

private:
    void flatten(float x0, float y0, float cx, float cy, float x1, float y1, int depth) {
        const float mx = (x0 + x1) / 2;
        const float my = (y0 + y1) / 2;
        const float px = (mx + cx) / 2;
        const float py = (my + cy) / 2;
        if (depth >= kMaxCurveDepth || m_tolerance > std::fabs(mx - px) + std::fabs(my - py)) {
            addLine(x1, y1);
            return;
        }
        flatten(x0, y0, (x0 + cx) / 2, (y0 + cy) / 2, px, py, depth + 1);
        flatten(px, py, (cx + x1) / 2, (cy + y1) / 2, x1, y1, depth + 1);
    }

    bool m_isLine = false;
    int m_style = 0;
    float m_tolerance = 1;
    array<Segment> m_segments;
    Segment m_current;
    float m_lastX = 0;
    float m_lastY = 0;
};

bool meet(const Point& a, const Point& b) {
    return std::fabs(a.m_x - b.m_x) < kMergeDistance && std::fabs(a.m_y - b.m_y) < kMergeDistance;
}

bool sameExactly(const Point& a, const Point& b) { return a.m_x == b.m_x && a.m_y == b.m_y; }

// `count` points of `from`, last first when reversed, then all of `to`.
array<Point> joined(const array<Point>& from, int count, bool reversed, const array<Point>& to) {
    array<Point> result;
    result.reserve(count + to.size());
    for (int i = 0; i < count; ++i) result.push_back(from[reversed ? from.size() - 1 - i : i]);
    for (const Point& point : to) result.push_back(point);
    return result;
}

// Joins run s to the first other run that one of its ends meets; false when none does.
bool mergeInto(array<Segment>& segments, int s) {
    const array<Point>& source = segments[s].m_points;
    const int n = source.size();
    if (n == 0) return false;
    for (int t = 0; t < segments.size(); ++t) {
        array<Point>& target = segments[t].m_points;
        if (t == s || target.size() == 0) continue;
        if (meet(target[0], source[n - 1])) {
            target = joined(source, n - 1, false, target);
        } else if (meet(target.back(), source[n - 1])) {
            for (int i = n - 2; i >= 0; --i) target.push_back(source[i]);
        } else if (meet(target.back(), source[0])) {
            target.resize(target.size() - 1);
            for (const Point& point : source) target.push_back(point);
        } else if (meet(target[0], source[0])) {
            target = joined(source, n - 1, true, target);
        } else {
            continue;
        }
        return true;
    }
    return false;
}

// Runs that continue one another become one, so a fill's outline closes before it is
// tessellated.
void mergeSegments(array<Segment>& segments) {
    for (int s = segments.size() - 1; s >= 0; --s) {
        if (mergeInto(segments, s)) segments.remove(s);
    }
}

void tesselate(FinalShape& shape, TesselatorAccepter& accepter, MeshSet* set) {
    array<Segment>& segments = shape.getSegments();
    if (!shape.isLine()) mergeSegments(segments);
    accepter.beginShape();
    for (const Segment& segment : segments) {
        const array<Point>& points = segment.m_points;
        int count = points.size();
        if (count == 0) continue;
        const bool closed = sameExactly(points[0], points[count - 1]);
        if (!shape.isLine() && closed && count > 1) --count;
        for (int i = 0; i < count; ++i) accepter.addPoint(points[i].m_x, points[i].m_y);
        accepter.setFringeSide(segment.m_side);
        if (closed) accepter.closeContour(set, shape.getStyle());
    }
    accepter.endShape(set, shape.getStyle());
}

// The path's edges, as one run for the working shape of a style (1-based; 0 and -1 mean
// none, and so does an index past the working shapes).
void record(array<FinalShape>& shapes, int style, bool side, const Path& path) {
    if (style <= 0 || style > shapes.size()) return;
    FinalShape& shape = shapes[style - 1];
    shape.beginSegment(side, path.m_ax, path.m_ay);
    for (const Edge& edge : path.m_edges) {
        if (edge.isStraight())
            shape.addLine(edge.m_ax, edge.m_ay);
        else
            shape.addCurve(edge.m_cx, edge.m_cy, edge.m_ax, edge.m_ay);
    }
    shape.endSegment();
}

}  // namespace

void executeTesselate(MeshSet* set, const ShapeCharacterDef& shape, float tolerance) {
    VertexStore store;
    TesselatorAccepter fill(TesselatorAccepter::TRIANGLES, tolerance, &store, GLU_TESS_WINDING_ODD);
    TesselatorAccepter stroke(TesselatorAccepter::BOUNDARY, tolerance, &store, GLU_TESS_WINDING_ODD);
    TesselatorAccepter fringe(TesselatorAccepter::FRINGE, tolerance, &store, GLU_TESS_WINDING_ODD);
    const bool antiAliasing = isEdgeAntiAliasingEnabled();
    float flattening = antiAliasing ? 0.8f * tolerance : tolerance;
    if (!(flattening > 0)) flattening = 1.0f;

    const array<FillStyle>& fillStyles = shape.getFillStyles();
    const array<LineStyle>& lineStyles = shape.getLineStyles();
    array<FinalShape> fills;
    array<FinalShape> lines;
    if (!fills.resize(fillStyles.size() > 0 ? fillStyles.size() : 1) || !lines.resize(lineStyles.size())) return;
    for (int i = 0; i < fills.size(); ++i) fills[i].init(false, i, flattening);
    for (int i = 0; i < lines.size(); ++i) lines[i].init(true, i, flattening);

    const auto flushFills = [&]() {
        for (int i = 0; i < fills.size(); ++i) {
            FinalShape& working = fills[i];
            if (working.getSegments().size() == 0) continue;
            tesselate(working, fill, set);
            if (antiAliasing && (fillStyles.size() == 0 || !fillStyles[i].isBitmapFill()))
                tesselate(working, fringe, set);
            working.clearSegments();
        }
    };
    const auto flushStrokes = [&]() {
        for (FinalShape& working : lines) {
            if (working.getSegments().size() == 0) continue;
            tesselate(working, stroke, set);
            working.clearSegments();
        }
    };

    set->new_layer();
    const array<Path>& paths = shape.getPaths();
    for (int k = 0; k < paths.size(); ++k) {
        const Path& path = paths[k];
        if (path.isEmpty()) continue;
        const bool newLayer = k + 1 < paths.size() && paths[k + 1].m_newShape;
        record(fills, path.m_fill0, true, path);
        record(fills, path.m_fill1, false, path);
        record(lines, path.m_line, false, path);
        if (newLayer || k + 1 == paths.size()) flushFills();
        flushStrokes();
        if (newLayer) set->new_layer();
    }
    // Paths without edges may follow the last one that has some.
    flushFills();
}

}  // namespace swf
