/*
 * Turns the contours into a flat list of edges, sorts it by left end and walks it once, comparing
 * each edge with the earlier ones still in the active list. The pair count bounds the work of the
 * walk itself, while the crossing count comes from an exact side test made after cheaper
 * rejections. A failed allocation is reported like a passed limit, so a caller needs to look only
 * at m_exceeded.
 */
#include "swf/render/ContourSweep.h"

#include <algorithm>
#include <cmath>

namespace swf {

namespace {

// The index and contourSize count the contour's points, including those whose edges are skipped,
// so the neighbour test still holds when a point is not finite.
struct SweepEdge {
    float x0, y0, x1, y1;
    float xMin, xMax, yMin, yMax;
    int contour;
    int index;
    int contourSize;
};

double orientation(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

int sign(double value) { return (value > 0) - (value < 0); }

// Whether (x, y), known to lie on the line of the edge, lies within its box.
bool within(const SweepEdge& edge, float x, float y) {
    return x >= edge.xMin && x <= edge.xMax && y >= edge.yMin && y <= edge.yMax;
}

// Each end of one edge is classed by its side of the other. For (0,0)-(4,4) against (0,4)-(4,0),
// the first edge's ends give -16 and 16, and the second edge's ends also differ in sign, so they
// cross. A zero means collinear, which counts only inside the other edge's box.
bool crossOrTouch(const SweepEdge& a, const SweepEdge& b) {
    const int d1 = sign(orientation(b.x0, b.y0, b.x1, b.y1, a.x0, a.y0));
    const int d2 = sign(orientation(b.x0, b.y0, b.x1, b.y1, a.x1, a.y1));
    const int d3 = sign(orientation(a.x0, a.y0, a.x1, a.y1, b.x0, b.y0));
    const int d4 = sign(orientation(a.x0, a.y0, a.x1, a.y1, b.x1, b.y1));
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    return (d1 == 0 && within(b, a.x0, a.y0)) || (d2 == 0 && within(b, a.x1, a.y1)) ||
           (d3 == 0 && within(a, b.x0, b.y0)) || (d4 == 0 && within(a, b.x1, b.y1));
}

// Edges that follow one another in a contour share a point without crossing.
bool neighbours(const SweepEdge& a, const SweepEdge& b) {
    if (a.contour != b.contour) return false;
    const int gap = std::abs(a.index - b.index);
    // The second case is the closing edge: with 5 points, edges 0 and 4 meet at point 0.
    return gap == 1 || gap == a.contourSize - 1;
}

}  // namespace

SweepCost measureSweep(const array<Contour>& contours, int crossingLimit, long long pairLimit) {
    SweepCost cost;
    array<SweepEdge> edges;
    int total = 0;
    for (const Contour& contour : contours) total += contour.m_points.size();
    if (!edges.reserve(total)) {
        cost.m_exceeded = true;
        return cost;
    }
    for (int c = 0; c < contours.size(); ++c) {
        const array<Point>& points = contours[c].m_points;
        const int n = points.size();
        if (n < 2) continue;
        for (int i = 0; i < n; ++i) {
            const Point& p = points[i];
            const Point& q = points[(i + 1) % n];
            // The accepter leaves points that are not numbers out of the tesselator.
            if (!std::isfinite(p.m_x) || !std::isfinite(p.m_y) || !std::isfinite(q.m_x) || !std::isfinite(q.m_y))
                continue;
            SweepEdge edge{p.m_x, p.m_y, q.m_x, q.m_y, std::min(p.m_x, q.m_x), std::max(p.m_x, q.m_x),
                           std::min(p.m_y, q.m_y), std::max(p.m_y, q.m_y), c, i, n};
            if (!edges.push_back(edge)) {
                cost.m_exceeded = true;
                return cost;
            }
        }
    }
    std::sort(edges.begin(), edges.end(), [](const SweepEdge& a, const SweepEdge& b) { return a.xMin < b.xMin; });
    array<int> active;
    for (int e = 0; e < edges.size(); ++e) {
        const SweepEdge& edge = edges[e];
        int kept = 0;
        for (int k = 0; k < active.size(); ++k) {
            const SweepEdge& other = edges[active[k]];
            // Counted before the edge is tested for removal, so the limit bounds every step of
            // this loop.
            if (++cost.m_pairs > pairLimit) {
                cost.m_exceeded = true;
                return cost;
            }
            // Later edges start no further left, so this one can be dropped for good. The strict
            // comparison keeps edges that touch at the same x.
            if (other.xMax < edge.xMin) continue;
            active[kept++] = active[k];
            if (other.yMax < edge.yMin || other.yMin > edge.yMax || neighbours(edge, other)) continue;
            if (crossOrTouch(edge, other) && ++cost.m_crossings > crossingLimit) {
                cost.m_exceeded = true;
                return cost;
            }
        }
        active.resize(kept);
        if (!active.push_back(e)) {
            cost.m_exceeded = true;
            return cost;
        }
    }
    return cost;
}

}  // namespace swf
