#pragma once
// The contours one fill hands to the tesselator, made from its joined runs, and their
// thinning when they would cost more than a tessellation may spend.

#include "swf/core/Array.h"
#include "swf/core/Point.h"
#include "swf/render/SegmentMerge.h"

namespace swf {

struct Contour {
    // Twips. A closed contour leaves out its last point, which repeats its first.
    array<Point> m_points;
    bool m_closed = false;
    // The side flag of its last run, for the fringe.
    bool m_side = false;
};

// Runs go on into one contour until one whose first and last points are exactly equal
// closes it; runs after the last closed one make a last, open contour.
void buildContours(const array<Segment>& segments, array<Contour>& contours);

// Every step-th point of each contour from its first, and never fewer than three of a
// contour that has three or more; then contours in order as long as their points
// together fit `maxPoints` (the rest are left out). Step 1 thins nothing.
void thinContours(const array<Contour>& contours, int step, int maxPoints, array<Contour>& thinned);

int pointCount(const array<Contour>& contours);

}  // namespace swf
