/*
 * Turns the joined runs of a fill into contours, then cuts their points down to a budget.
 * buildContours pushes a contour whenever a run closes; thinContours samples each contour of that
 * list through thin and stops where the next one would pass the limit. Both empty their output
 * first, so it must not be the array they read from.
 */
#include "swf/render/FillContours.h"

namespace swf {

namespace {

bool sameExactly(const Point& a, const Point& b) { return a.m_x == b.m_x && a.m_y == b.m_y; }

void thin(const array<Point>& points, int step, array<Point>& out) {
    const int n = points.size();
    if (step <= 1 || n <= 3) {
        out = points;
        return;
    }
    // Too coarse a step falls back to three points spread over the contour: 10 points at step 8
    // would leave 2, so points 0, 3 and 6 are taken.
    if ((n + step - 1) / step < 3) {
        for (int i = 0; i < 3; ++i) out.push_back(points[i * n / 3]);
        return;
    }
    for (int i = 0; i < n; i += step) out.push_back(points[i]);
}

}  // namespace

void buildContours(const array<Segment>& segments, array<Contour>& contours) {
    contours.resize(0);
    Contour current;
    for (const Segment& segment : segments) {
        const array<Point>& points = segment.m_points;
        int count = points.size();
        if (count == 0) continue;
        const bool closed = sameExactly(points[0], points[count - 1]);
        // A run of a single point counts as closed but keeps that point.
        if (closed && count > 1) --count;
        for (int i = 0; i < count; ++i) current.m_points.push_back(points[i]);
        current.m_side = segment.m_side;
        if (!closed) continue;
        current.m_closed = true;
        contours.push_back(current);
        current = Contour();
    }
    if (current.m_points.size() > 0) contours.push_back(current);
}

void thinContours(const array<Contour>& contours, int step, int maxPoints, array<Contour>& thinned) {
    thinned.resize(0);
    int total = 0;
    for (const Contour& contour : contours) {
        Contour kept;
        kept.m_closed = contour.m_closed;
        kept.m_side = contour.m_side;
        thin(contour.m_points, step, kept.m_points);
        // With a limit of 100, contours of 40, 70 and 10 points give the first alone.
        if (total + kept.m_points.size() > maxPoints) return;
        total += kept.m_points.size();
        thinned.push_back(kept);
    }
}

int pointCount(const array<Contour>& contours) {
    int total = 0;
    for (const Contour& contour : contours) total += contour.m_points.size();
    return total;
}

}  // namespace swf
