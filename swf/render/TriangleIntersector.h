#pragma once
// The intersection of two triangles as one triangle strip, through the GLU tesselator:
// both triangles go in as contours (the second turned to the first one's orientation) and
// the region both cover (winding of two or more) comes out. Points in twips, the strip in
// pixels, as for shapes.

#include "swf/core/Array.h"
#include "swf/core/Point.h"
#include "swf/render/TesselatorAccepter.h"
#include "swf/render/VertexStore.h"

namespace swf {

class TriangleIntersector {
public:
    TriangleIntersector();

    // `out` becomes the strip's (x, y) pairs, empty when the triangles do not overlap.
    void process(const Point a[3], const Point b[3], array<float>& out);

private:
    VertexStore m_store;
    TesselatorAccepter m_accepter;
};

}  // namespace swf
