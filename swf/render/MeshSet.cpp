/*
 * Holds a shape as layers of triangle meshes and line strips made for one tolerance, and replays
 * them through the render handler. The constructor hands the set to the tessellator, and additions
 * go into the newest layer, where meshes stay sorted by style. Drawing goes layer by layer, meshes
 * before line strips, with each style number picking an entry from the caller's lists. The set
 * owns its meshes and strips and deletes them at its end.
 */
#include "swf/render/MeshSet.h"

#include <algorithm>
#include <cmath>

#include "swf/core/Log.h"
#include "swf/render/FillStyle.h"
#include "swf/render/LineStyle.h"
#include "swf/render/ShapeTesselator.h"
#include "swf/runtime/RenderHandler.h"

namespace swf {

namespace {

// Appends a list of vertices with indices moved past `base`.
bool appendIndexed(array<float>& points, array<uint16_t>& indices, const array<float>& newPoints,
                   const array<uint16_t>& newIndices) {
    // Points are x, y pairs, so the vertex count is half the floats. With four vertices present,
    // new indices 0, 1, 2 are stored as 4, 5, 6.
    const int base = points.size() / 2;
    if (base + newPoints.size() / 2 > Mesh::kMaxVertices) return false;
    // Both lists get their room before either grows, so a false result leaves them as they were.
    if (!points.reserve(points.size() + newPoints.size()) || !indices.reserve(indices.size() + newIndices.size()))
        return false;
    for (float value : newPoints) points.push_back(value);
    for (uint16_t index : newIndices) indices.push_back(static_cast<uint16_t>(base + index));
    return true;
}

}  // namespace

void Mesh::reserveTriangles(int count) {
    // Three corners of two floats each.
    if (count > 0) m_triangles.reserve(6 * count);
}

void Mesh::setTriStrip(const float* points, int count) {
    // Replaces an earlier strip, unlike setTriangles, which appends. Null points, an empty count
    // or a failed reservation leave the strip empty.
    m_strip.resize(0);
    if (!points || count <= 0 || !m_strip.reserve(2 * count)) return;
    for (int i = 0; i < 2 * count; ++i) m_strip.push_back(points[i]);
}

bool Mesh::setTriangles(const array<float>& points, const array<uint16_t>& indices) {
    return appendIndexed(m_triangles, m_triangleIndices, points, indices);
}

bool Mesh::addAATriangles(const array<float>& points, const array<uint8_t>& inner, const array<uint16_t>& indices,
                          bool axisAligned) {
    // There must be one flag for each vertex, since the renderer gets the flags alongside the
    // fringe's points.
    if (inner.size() != points.size() / 2) return false;
    if (!appendIndexed(m_fringe, m_fringeIndices, points, indices)) return false;
    for (uint8_t flag : inner) m_edgeAA.m_inner.push_back(flag);
    // A single batch that is not axis-aligned turns this off for the whole mesh.
    m_edgeAA.m_axisAligned = m_edgeAA.m_axisAligned && axisAligned;
    return true;
}

void Mesh::display(const FillStyle& style, float ratio) const {
    RenderHandler* handler = getRenderHandler();
    if (!handler) return;
    if (m_strip.size() > 0) {
        style.apply(0, ratio);
        handler->drawMeshStrip(m_strip.data(), m_strip.size() / 2);
    }
    if (m_triangleIndices.size() > 0) {
        style.apply(0, ratio);
        // The null says that these triangles carry no edge data; the fringe below passes its own.
        handler->drawTriangleList(m_triangles.data(), nullptr, m_triangles.size() / 2, m_triangleIndices.data(),
                                  m_triangleIndices.size());
    }
    if (m_fringeIndices.size() > 0) {
        style.apply(0, ratio);
        handler->drawTriangleList(m_fringe.data(), &m_edgeAA, m_fringe.size() / 2, m_fringeIndices.data(),
                                  m_fringeIndices.size());
    }
}

LineStrip::LineStrip(int style, const float* points, int count) : m_style(style) {
    if (!points || count <= 0 || !m_coordinates.reserve(2 * count)) return;
    for (int i = 0; i < 2 * count; ++i) m_coordinates.push_back(points[i]);
}

void LineStrip::display(const LineStyle& style, float ratio) const {
    RenderHandler* handler = getRenderHandler();
    if (!handler) return;
    style.apply(ratio);
    handler->drawLineStrip(m_coordinates.data(), m_coordinates.size() / 2);
}

MeshSet::MeshSet(const ShapeCharacterDef& shape, float tolerance) : m_tolerance(tolerance) {
    // A tolerance that is zero, negative or not finite leaves the set without layers, and it then
    // draws nothing.
    if (std::isfinite(tolerance) && tolerance > 0) executeTesselate(this, shape, tolerance);
}

MeshSet::~MeshSet() {
    for (layer& each : m_layers) {
        for (Mesh* mesh : each.m_meshes) delete mesh;
        for (LineStrip* strip : each.m_lineStrips) delete strip;
    }
}

void MeshSet::display(const Matrix& matrix, const CxForm& cxform, const array<FillStyle>& fillStyles,
                      const array<LineStyle>& lineStyles) const {
    RenderHandler* handler = getRenderHandler();
    if (!handler) return;
    handler->setMatrix(matrix);
    handler->setCxForm(cxform);
    for (const layer& each : m_layers) {
        for (const Mesh* mesh : each.m_meshes) {
            const int style = mesh->getStyle();
            // The upper bound is enough here, because getMutableMesh refuses negative styles. Line
            // strips are stored with whatever style they are given, so theirs is tested at both
            // ends.
            if (style < fillStyles.size()) mesh->display(fillStyles[style], 1.0f);
        }
        for (const LineStrip* strip : each.m_lineStrips) {
            const int style = strip->getStyle();
            if (style >= 0 && style < lineStyles.size()) strip->display(lineStyles[style], 1.0f);
        }
    }
}

int MeshSet::getVertexCount() const {
    int count = 0;
    for (const layer& each : m_layers) {
        for (const Mesh* mesh : each.m_meshes)
            count += (mesh->getStrip().size() + mesh->getTriangles().size() + mesh->getFringe().size()) / 2;
        for (const LineStrip* strip : each.m_lineStrips) count += strip->getCoordinates().size() / 2;
    }
    return count;
}

void MeshSet::new_layer() { m_layers.resize(m_layers.size() + 1); }

namespace {

// Where the style's mesh is or would go among meshes by ascending style.
template <class Meshes>
int meshSlot(Meshes& meshes, int style) {
    // The tessellator asks for styles in ascending order: the last one is the usual answer.
    if (meshes.size() == 0 || meshes.back()->getStyle() < style) return meshes.size();
    // Gives the first mesh whose style is not below the one asked for: among styles 0, 2 and 5,
    // asking for 3 gives slot 2.
    const auto* found = std::lower_bound(meshes.begin(), meshes.end(), style,
                                         [](const Mesh* mesh, int value) { return mesh->getStyle() < value; });
    return int(found - meshes.begin());
}

}  // namespace

const Mesh* MeshSet::layer::findMesh(int style) const {
    const int slot = meshSlot(m_meshes, style);
    // The slot may lie past the end or hold a higher style, so both are checked before it counts
    // as found.
    return slot < m_meshes.size() && m_meshes[slot]->getStyle() == style ? m_meshes[slot] : nullptr;
}

Mesh* MeshSet::getMutableMesh(int style) {
    if (style < 0) return nullptr;
    if (m_layers.size() == 0) new_layer();
    array<Mesh*>& meshes = m_layers.back().m_meshes;
    const int slot = meshSlot(meshes, style);
    if (slot < meshes.size() && meshes[slot]->getStyle() == style) return meshes[slot];
    Mesh* mesh = new Mesh(style);
    // Inserting at the slot keeps the ascending order that the search depends on. If the list
    // cannot grow, nothing owns the new mesh, so it is deleted here.
    if (!meshes.insert(slot, mesh)) {
        delete mesh;
        return nullptr;
    }
    return mesh;
}

void MeshSet::setTriStrip(int style, const float* points, int count) {
    if (Mesh* mesh = getMutableMesh(style)) mesh->setTriStrip(points, count);
}

void MeshSet::addLineStrip(int style, const float* points, int count) {
    if (m_layers.size() == 0) new_layer();
    LineStrip* strip = new LineStrip(style, points, count);
    // The layer takes ownership only when the push succeeds.
    if (!m_layers.back().m_lineStrips.push_back(strip)) delete strip;
}

void MeshSet::noteSimplified() {
    // Logged once for each set, however often the tessellator reports it.
    if (m_simplified) return;
    m_simplified = true;
    logMsg("shape tessellation: the outline asks for more work than one drawing may take; it is drawn with fewer "
           "points\n");
}

void MeshSet::noteVertexLimit() {
    if (m_vertexLimitLogged) return;
    m_vertexLimitLogged = true;
    logMsg("shape tessellation: a mesh reached %d vertices; the rest of it is not drawn\n", Mesh::kMaxVertices);
}

}  // namespace swf
