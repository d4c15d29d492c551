#pragma once
// Quadratic curves (twips) flattened into points, and the tolerance a whole shape is
// flattened with. A curve is halved until the middle of each piece lies within the
// tolerance of its chord's middle (the sum of the distances along x and y), at most 16
// halvings deep; a piece whose distance is not a number (a point that is not finite)
// ends at its anchor.

#include <cmath>

namespace swf {

class ShapeCharacterDef;

// Deeper halvings of one curve are not made: a curve gives at most 2^16 points.
constexpr int kMaxCurveDepth = 16;

// Calls point(x, y) for each point after (x0, y0), the anchor last.
template <class PointSink>
void flattenCurve(float x0, float y0, float cx, float cy, float x1, float y1, float tolerance, PointSink& point,
                  int depth = 0) {
    const float mx = (x0 + x1) / 2;
    const float my = (y0 + y1) / 2;
    const float px = (mx + cx) / 2;
    const float py = (my + cy) / 2;
    const float distance = std::fabs(mx - px) + std::fabs(my - py);
    if (depth >= kMaxCurveDepth || !(distance >= tolerance) || !std::isfinite(distance)) {
        point(x1, y1);
        return;
    }
    flattenCurve(x0, y0, (x0 + cx) / 2, (y0 + cy) / 2, px, py, tolerance, point, depth + 1);
    flattenCurve(px, py, (cx + x1) / 2, (cy + y1) / 2, x1, y1, tolerance, point, depth + 1);
}

// The tolerance to flatten the shape with when one screen pixel asks for `tolerance`:
// never finer than 1/65536 of the shape's extent (control points included), and made
// four times coarser, as often as needed, until every style's points of the shape (each
// path counts once per style it is recorded for) fit `pointLimit`. `fillStyles` is the
// number of fill working shapes (at least 1) and `lineStyles` of line ones; `coarsened`
// tells whether the limit made it coarser.
float shapeFlatteningTolerance(const ShapeCharacterDef& shape, int fillStyles, int lineStyles, float tolerance,
                               int pointLimit, bool* coarsened);

}  // namespace swf
