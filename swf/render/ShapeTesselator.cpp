#include "swf/render/ShapeTesselator.h"

#include <GL/glu.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "swf/core/Point.h"
#include "swf/render/ContourSweep.h"
#include "swf/render/CurveFlattening.h"
#include "swf/render/FillContours.h"
#include "swf/render/MeshSet.h"
#include "swf/render/SegmentMerge.h"
#include "swf/render/ShapeCharacterDef.h"
#include "swf/render/TesselatorAccepter.h"
#include "swf/render/TessellationLimits.h"
#include "swf/render/TessellationSettings.h"
#include "swf/render/VertexStore.h"

namespace swf {

namespace {

// The outlines of one style gathered from the paths before they are tessellated.
class FinalShape {
public:
    void init(int style, float tolerance) {
        m_style = style;
        m_tolerance = tolerance;
    }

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

    void addCurve(float cx, float cy, float x1, float y1) {
        const auto point = [this](float x, float y) { addLine(x, y); };
        flattenCurve(m_lastX, m_lastY, cx, cy, x1, y1, m_tolerance, point);
    }

    // False when the run is empty.
    bool endSegment() {
        if (m_current.m_points.size() == 0) return false;
        m_segments.push_back(m_current);
        m_current.m_points.resize(0);
        return true;
    }

    void clearSegments() { m_segments.resize(0); }

private:
    int m_style = 0;
    float m_tolerance = 1;
    array<Segment> m_segments;
    Segment m_current;
    float m_lastX = 0;
    float m_lastY = 0;
};

// What the fills of one tessellation may still spend in the tesselator, and how the
// tessellation keeps to it: each fill's contours are thinned until they fit.
class FillBudget {
public:
    explicit FillBudget(const TessellationLimits& limits)
        : m_runRecords(limits.m_runRecords), m_crossings(limits.m_crossings), m_sweepPairs(limits.m_sweepPairs) {}

    // The contours as they may go to the tesselator: thinned (every 2nd point, every 4th,
    // ...) until the points and the vertices their crossings make fit the records of one
    // run, the crossings fit what is left for the shape and the sweep a share of what is
    // left; cut to the run's records when thinning stops helping, and none when that does
    // not fit either. Either the contours themselves or `thinned`; `changed` tells whether
    // they had to change.
    const array<Contour>& fit(const array<Contour>& contours, array<Contour>& thinned, bool* changed) {
        int lastPoints = INT_MAX;
        for (int step = 1;; step *= 2) {
            m_step = step;
            m_maxPoints = INT_MAX;
            const array<Contour>* candidate = &contours;
            if (step > 1) {
                thinContours(contours, step, m_maxPoints, thinned);
                candidate = &thinned;
            }
            int points = pointCount(*candidate);
            const bool thinner = points < lastPoints;
            lastPoints = points;
            if (thinner && points > m_runRecords) continue;
            if (points > m_runRecords) {
                m_maxPoints = m_runRecords;
                thinContours(contours, step, m_maxPoints, thinned);
                candidate = &thinned;
                points = pointCount(thinned);
            }
            const SweepCost cost =
                measureSweep(*candidate, std::min(m_runRecords - points, m_crossings), m_sweepPairs / 4);
            m_sweepPairs -= cost.m_pairs;
            if (!cost.m_exceeded) {
                m_crossings -= cost.m_crossings;
                *changed = candidate != &contours;
                return *candidate;
            }
            if (!thinner) break;
        }
        thinned.resize(0);
        m_step = 0;
        *changed = true;
        return thinned;
    }

    // The fringe of the fill just fitted follows the same points (none when it was left
    // out): the contours themselves, or `thinned`.
    const array<Contour>& thinLikeTheFill(const array<Contour>& contours, array<Contour>& thinned) const {
        if (m_step == 1 && m_maxPoints == INT_MAX) return contours;
        if (m_step == 0)
            thinned.resize(0);
        else
            thinContours(contours, m_step, m_maxPoints, thinned);
        return thinned;
    }

private:
    int m_runRecords;
    int m_crossings;
    long long m_sweepPairs;
    int m_step = 1;
    int m_maxPoints = INT_MAX;
};

void feed(const array<Contour>& contours, TesselatorAccepter& accepter, MeshSet* set, int style) {
    accepter.beginShape();
    for (const Contour& contour : contours) {
        for (const Point& point : contour.m_points) accepter.addPoint(point.m_x, point.m_y);
        accepter.setFringeSide(contour.m_side);
        if (contour.m_closed) accepter.closeContour(set, style);
    }
    accepter.endShape(set, style);
}

// A fill's runs are joined into closed outlines first (again for the fringe, on the
// runs the fill left).
void tesselateFill(FinalShape& shape, TesselatorAccepter& accepter, MeshSet* set, FillBudget& budget, bool fringe) {
    array<Segment>& segments = shape.getSegments();
    mergeSegments(segments);
    array<Contour> contours;
    buildContours(segments, contours);
    array<Contour> thinned;
    if (fringe) {
        feed(budget.thinLikeTheFill(contours, thinned), accepter, set, shape.getStyle());
        return;
    }
    bool changed = false;
    const array<Contour>& fitted = budget.fit(contours, thinned, &changed);
    if (changed) set->noteSimplified();
    feed(fitted, accepter, set, shape.getStyle());
}

// A stroke's runs go as they are: each closed run, and what the open ones before it make,
// is one line strip.
void tesselateStroke(FinalShape& shape, TesselatorAccepter& accepter, MeshSet* set) {
    accepter.beginShape();
    for (const Segment& segment : shape.getSegments()) {
        const array<Point>& points = segment.m_points;
        const int count = points.size();
        if (count == 0) continue;
        for (int i = 0; i < count; ++i) accepter.addPoint(points[i].m_x, points[i].m_y);
        accepter.setFringeSide(segment.m_side);
        if (points[0].m_x == points[count - 1].m_x && points[0].m_y == points[count - 1].m_y)
            accepter.closeContour(set, shape.getStyle());
    }
    accepter.endShape(set, shape.getStyle());
}

// The working shapes that have runs waiting, each listed once.
class Pending {
public:
    bool resize(int count) { return m_waiting.resize(count); }
    void add(int index) {
        if (m_waiting[index]) return;
        m_waiting[index] = true;
        m_indices.push_back(index);
    }
    // Ascending, as the styles are drawn.
    array<int>& take() {
        std::sort(m_indices.begin(), m_indices.end());
        for (int index : m_indices) m_waiting[index] = false;
        return m_indices;
    }
    void clear() { m_indices.resize(0); }

private:
    array<bool> m_waiting;
    array<int> m_indices;
};

// The path's edges, as one run for the working shape of a style (1-based; 0 and -1 mean
// none, and so does an index past the working shapes).
void record(array<FinalShape>& shapes, Pending& pending, int style, bool side, const Path& path) {
    if (style <= 0 || style > shapes.size()) return;
    FinalShape& shape = shapes[style - 1];
    shape.beginSegment(side, path.m_ax, path.m_ay);
    for (const Edge& edge : path.m_edges) {
        if (edge.isStraight())
            shape.addLine(edge.m_ax, edge.m_ay);
        else
            shape.addCurve(edge.m_cx, edge.m_cy, edge.m_ax, edge.m_ay);
    }
    if (shape.endSegment()) pending.add(style - 1);
}

}  // namespace

void executeTesselate(MeshSet* set, const ShapeCharacterDef& shape, float tolerance) {
    const TessellationLimits& limits = getTessellationLimits();
    VertexStore store(limits.m_runRecords);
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
    Pending pendingFills;
    Pending pendingLines;
    const int fillCount = fillStyles.size() > 0 ? fillStyles.size() : 1;
    if (!fills.resize(fillCount) || !lines.resize(lineStyles.size()) || !pendingFills.resize(fills.size()) ||
        !pendingLines.resize(lines.size()))
        return;
    bool coarsened = false;
    flattening = shapeFlatteningTolerance(shape, fillCount, lineStyles.size(), flattening, limits.m_flattenedPoints,
                                          &coarsened);
    if (coarsened) set->noteSimplified();
    for (int i = 0; i < fills.size(); ++i) fills[i].init(i, flattening);
    for (int i = 0; i < lines.size(); ++i) lines[i].init(i, flattening);

    FillBudget budget(limits);
    const auto flushFills = [&]() {
        for (int i : pendingFills.take()) {
            FinalShape& working = fills[i];
            tesselateFill(working, fill, set, budget, false);
            if (antiAliasing && (fillStyles.size() == 0 || !fillStyles[i].isBitmapFill()))
                tesselateFill(working, fringe, set, budget, true);
            working.clearSegments();
        }
        pendingFills.clear();
    };
    const auto flushStrokes = [&]() {
        for (int i : pendingLines.take()) {
            tesselateStroke(lines[i], stroke, set);
            lines[i].clearSegments();
        }
        pendingLines.clear();
    };

    set->new_layer();
    const array<Path>& paths = shape.getPaths();
    for (int k = 0; k < paths.size(); ++k) {
        const Path& path = paths[k];
        if (path.isEmpty()) continue;
        const bool newLayer = k + 1 < paths.size() && paths[k + 1].m_newShape;
        record(fills, pendingFills, path.m_fill0, true, path);
        record(fills, pendingFills, path.m_fill1, false, path);
        record(lines, pendingLines, path.m_line, false, path);
        if (newLayer || k + 1 == paths.size()) flushFills();
        flushStrokes();
        if (newLayer) set->new_layer();
    }
    // Paths without edges may follow the last one that has some.
    flushFills();
}

}  // namespace swf
