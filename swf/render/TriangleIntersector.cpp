/*
 * Each call runs the member accepter through one whole shape, from beginShape to endShape, and
 * copies its vertices out.
 */
#include "swf/render/TriangleIntersector.h"

#include <GL/glu.h>

namespace swf {

namespace {

// Twice the signed area.
float orientation(const Point p[3]) {
    return (p[1].m_x - p[0].m_x) * (p[2].m_y - p[0].m_y) - (p[2].m_x - p[0].m_x) * (p[1].m_y - p[0].m_y);
}

}  // namespace

TriangleIntersector::TriangleIntersector()
    : m_accepter(TesselatorAccepter::STRIP, 1.0f, &m_store, GLU_TESS_WINDING_ABS_GEQ_TWO) {}

void TriangleIntersector::process(const Point a[3], const Point b[3], array<float>& out) {
    // With opposite orientations the overlap would wind 1 - 1 = 0 and be dropped; with equal ones
    // it winds 2 or -2, which the rule accepts.
    const bool reverse = (orientation(a) < 0) != (orientation(b) < 0);
    m_accepter.beginShape();
    for (int i = 0; i < 3; ++i) m_accepter.addPoint(a[i].m_x, a[i].m_y);
    m_accepter.closeContour(nullptr, 0);
    for (int i = 0; i < 3; ++i) {
        const Point& point = b[reverse ? 2 - i : i];
        m_accepter.addPoint(point.m_x, point.m_y);
    }
    m_accepter.endShape(nullptr, 0);
    out = m_accepter.getVertices();
}

}  // namespace swf
