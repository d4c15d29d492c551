#pragma once
// One tessellation of a shape at one tolerance, cached by the shape definition until its
// outline changes. A set is a list of layers (one per group of styles, drawn in order);
// a layer holds one mesh per fill style with geometry there, then its line strips. All
// coordinates are float (x, y) pairs in the shape's local pixels.

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/core/Memory.h"

namespace swf {

class CxForm;
class FillStyle;
class LineStyle;
class Matrix;
class ShapeCharacterDef;

// The anti-aliasing record of a mesh's fringe: one byte per fringe vertex (1 for a vertex
// on the outline, 0 for an outer vertex, which is drawn fully transparent), then a flag
// that starts true and is ANDed with the axis-aligned flag of every fringe the tessellator
// adds. A back end may skip a fringe whose flag is set under a matrix without rotation.
struct EdgeAA {
    array<uint8_t> m_inner;
    bool m_axisAligned = true;
};

// All geometry of one fill style within one layer: a triangle strip (never filled by the
// tessellator), a triangle list and the anti-aliasing fringe.
class Mesh {
public:
    SWF_PLAYER_ALLOCATED

    // Indices are 16 bits: a triangle list or a fringe holds at most this many vertices.
    static constexpr int kMaxVertices = 65535;

    // The mesh of a 0-based fill style.
    explicit Mesh(int style = 0) : m_style(style) {}
    int getStyle() const { return m_style; }

    void reserveTriangles(int count);
    void setTriStrip(const float* points, int count);
    // Appends a triangle list, its indices moved past the vertices already there. False,
    // with nothing added, when the list would pass kMaxVertices.
    bool setTriangles(const array<float>& points, const array<uint16_t>& indices);
    // The same for a fringe, with one inner byte per vertex; the mesh's axis-aligned flag
    // stays set only while every fringe's is.
    bool addAATriangles(const array<float>& points, const array<uint8_t>& inner, const array<uint16_t>& indices,
                        bool axisAligned);
    // Applies the style before each non-empty part and draws it.
    void display(const FillStyle& style, float ratio) const;

    const array<float>& getStrip() const { return m_strip; }
    const array<float>& getTriangles() const { return m_triangles; }
    const array<uint16_t>& getTriangleIndices() const { return m_triangleIndices; }
    const array<float>& getFringe() const { return m_fringe; }
    const array<uint16_t>& getFringeIndices() const { return m_fringeIndices; }
    const EdgeAA& getEdgeAA() const { return m_edgeAA; }

private:
    int m_style;
    array<float> m_strip;
    array<float> m_triangles;
    array<uint16_t> m_triangleIndices;
    array<float> m_fringe;
    array<uint16_t> m_fringeIndices;
    EdgeAA m_edgeAA;
};

// A stroke: the points of one outline drawn with one line style.
class LineStrip {
public:
    SWF_PLAYER_ALLOCATED

    LineStrip(int style, const float* points, int count);

    void display(const LineStyle& style, float ratio) const;

    // 0-based.
    int getStyle() const { return m_style; }
    const array<float>& getCoordinates() const { return m_coordinates; }

private:
    int m_style = -1;
    array<float> m_coordinates;
};

class MeshSet {
public:
    SWF_PLAYER_ALLOCATED

    struct layer {
        // Only the styles with geometry here, by ascending style: a layer costs what its
        // own meshes do, whatever the style indices.
        array<Mesh*> m_meshes;
        // In creation order.
        array<LineStrip*> m_lineStrips;

        // The mesh of that 0-based style, or null.
        const Mesh* findMesh(int style) const;
    };

    // Tessellates the shape's current paths for the tolerance (the size of one screen
    // pixel in the shape's local pixels, less a margin). A tolerance that is not a
    // positive finite number builds nothing.
    MeshSet(const ShapeCharacterDef& shape, float tolerance);
    ~MeshSet();
    MeshSet(const MeshSet&) = delete;
    MeshSet& operator=(const MeshSet&) = delete;

    float getTolerance() const { return m_tolerance; }
    // Whether the set may be drawn where one screen pixel is `tolerance` local pixels: a
    // set of tolerance u serves every tolerance in (u, 3u].
    bool serves(float tolerance) const { return m_tolerance < tolerance && tolerance <= 3 * m_tolerance; }

    // Sets the matrix and the colour transform, then draws layer by layer: each mesh with
    // the fill style of its style index, then each strip with its line style. Meshes and
    // strips whose index the arrays lack are left out.
    void display(const Matrix& matrix, const CxForm& cxform, const array<FillStyle>& fillStyles,
                 const array<LineStyle>& lineStyles) const;

    // Building, for the tessellator.
    void new_layer();
    // The mesh of that 0-based style in the last layer, made when needed (null only when
    // memory ran out).
    Mesh* getMutableMesh(int style);
    void setTriStrip(int style, const float* points, int count);
    void addLineStrip(int style, const float* points, int count);
    // Logs, once for the set, that a mesh reached the vertex limit.
    void noteVertexLimit();
    // Logs, once for the set, that the outline was drawn with fewer points than it asked
    // for (the tessellation's limits), and remembers it.
    void noteSimplified();
    bool isSimplified() const { return m_simplified; }

    int getLayerCount() const { return m_layers.size(); }
    // The vertices of every strip, triangle list, fringe and line strip.
    int getVertexCount() const;
    const layer& getLayer(int index) const { return m_layers[index]; }

private:
    float m_tolerance;
    array<layer> m_layers;
    bool m_vertexLimitLogged = false;
    bool m_simplified = false;
};

}  // namespace swf
