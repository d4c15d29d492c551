#pragma once
// What a set of closed contours (twips) will cost the GLU tesselator beyond its points,
// measured by a sweep along x like its own: the pairs of edges that overlap along x (the
// edges its sweep line holds at once) and the crossings, touches included, of edges that
// are not neighbours in one contour (each makes a vertex through the combine callback).
// The sweep stops as soon as either passes its limit.

#include "swf/core/Array.h"
#include "swf/render/FillContours.h"

namespace swf {

struct SweepCost {
    long long m_pairs = 0;
    int m_crossings = 0;
    // A limit was passed: the counts are where the sweep stopped.
    bool m_exceeded = false;
};

// Each contour closes from its last point back to its first; contours of fewer than two
// points have no edges.
SweepCost measureSweep(const array<Contour>& contours, int crossingLimit, long long pairLimit);

}  // namespace swf
