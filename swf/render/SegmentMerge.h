#pragma once
// The runs of edges one fill style gathers from a shape's paths, and their joining into
// the longest outlines they make, before the fill is tessellated.

#include "swf/core/Array.h"
#include "swf/core/Point.h"

namespace swf {

// One run of edges of a style, in twips; the side flag tells whether it was recorded for
// fill style 0.
struct Segment {
    bool m_side = false;
    array<Point> m_points;
};

// From the last run to the first, each run S is joined to the first other run T (in
// array order) one of whose ends meets one of S's (both coordinates within 1e-4 twips),
// and S goes: T becomes S without its last point followed by T when T's first point
// meets S's last, T followed by S reversed without its last point when their last points
// meet, T without its last point followed by S when T's last meets S's first, and S
// reversed without its last point (S's first) followed by T when their first points
// meet, tried in that order; T keeps its side flag. The joined runs are built once at
// the end, so the work grows with the number of points, not with its square. Runs of
// fewer than two points are left as they are. Returns the number of run ends looked at
// (the work done).
int mergeSegments(array<Segment>& segments);

}  // namespace swf
