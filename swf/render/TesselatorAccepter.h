#pragma once
// Takes the outlines of one working shape and turns them into what a mesh set keeps:
// - triangle mode: the contours go through the GLU tesselator (odd winding) and the
//   triangles it reports become the style's triangle list;
// - boundary mode: each outline's points become one line strip (a stroke);
// - fringe mode: each outline gets a fringe of thin triangles whose outer vertices fade
//   out, for edge anti-aliasing;
// - strip mode (the triangle intersector's): what the tesselator reports is joined into
//   one triangle strip.
// Points come in twips and leave in pixels. One accepter serves one tessellation run.

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/core/Point.h"

class GLUtesselator;

namespace swf {

class MeshSet;
class VertexStore;

class TesselatorAccepter {
public:
    enum Mode { TRIANGLES, BOUNDARY, FRINGE, STRIP };

    // The winding rule is a GLU value; the store is shared by the accepters of one run.
    TesselatorAccepter(Mode mode, float tolerance, VertexStore* store, int windingRule);
    ~TesselatorAccepter();
    TesselatorAccepter(const TesselatorAccepter&) = delete;
    TesselatorAccepter& operator=(const TesselatorAccepter&) = delete;

    // Empties the store and the collected geometry and opens a polygon and its first
    // contour.
    void beginShape();
    // A point of the current contour, in twips.
    void addPoint(float x, float y);
    // Which side of the outline the fill lies on, for the fringe.
    void setFringeSide(bool side) { m_fringeSide = side; }
    // The current contour is closed: it ends, and a new one begins (in the boundary modes
    // the outline is handed to the set first and a new polygon begins).
    void closeContour(MeshSet* set, int style);
    // Ends the polygon and hands what was collected to the style's mesh or strips.
    void endShape(MeshSet* set, int style);

    // The strip mode's result: float (x, y) pairs in pixels.
    const array<float>& getVertices() const { return m_vertices; }
    // Whether the last polygon lost primitives past the vertex limit.
    bool hitVertexLimit() const { return m_vertexLimit; }

    // Tesselator callbacks.
    void onBegin(int type);
    void onVertex(const double* record);
    void onEnd();
    double* onCombine(const double coordinates[3]);

private:
    bool isBoundary() const { return m_mode == BOUNDARY || m_mode == FRINGE; }
    void beginPolygon();
    // The current primitive into the collected triangle list.
    void endTriangles();
    // The current primitive joined to the collected strip.
    void endStrip();
    void appendVertex(const Point& point);
    void addFringe(MeshSet* set, int style);

    Mode m_mode;
    float m_tolerance;
    VertexStore* m_store;
    GLUtesselator* m_tesselator = nullptr;
    int m_primitive = 0;
    array<Point> m_current;
    // Collected (x, y) pairs in pixels and, in triangle mode, the triangle indices.
    array<float> m_vertices;
    array<uint16_t> m_indices;
    bool m_fringeSide = false;
    bool m_vertexLimit = false;
};

}  // namespace swf
