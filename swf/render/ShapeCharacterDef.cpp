#include "swf/render/ShapeCharacterDef.h"

#include "swf/render/MeshSet.h"

namespace swf {

ShapeCharacterDef::ShapeCharacterDef(Player* player) : CharacterDef(player) {}

ShapeCharacterDef::~ShapeCharacterDef() { flushCache(); }

void ShapeCharacterDef::getBound(Rect* bound) {
    if (bound) *bound = m_bound;
}

void ShapeCharacterDef::computeBound(Rect* bound) const {
    if (!bound) return;
    Rect result(1e10f, -1e10f, 1e10f, -1e10f);
    const auto widen = [&result](float x, float y) {
        if (x < result.m_x_min) result.m_x_min = x;
        if (x > result.m_x_max) result.m_x_max = x;
        if (y < result.m_y_min) result.m_y_min = y;
        if (y > result.m_y_max) result.m_y_max = y;
    };
    for (int i = 0; i < m_paths.size(); ++i) {
        const Path& path = m_paths[i];
        // A path that draws nothing (a fill begun at the pen, a move) adds no point.
        if (path.m_edges.size() == 0) continue;
        widen(path.m_ax, path.m_ay);
        for (int e = 0; e < path.m_edges.size(); ++e) widen(path.m_edges[e].m_ax, path.m_edges[e].m_ay);
    }
    result.m_x_min /= 20.0f;
    result.m_x_max /= 20.0f;
    result.m_y_min /= 20.0f;
    result.m_y_max /= 20.0f;
    *bound = result;
}

void ShapeCharacterDef::flushCache() {
    for (int i = 0; i < m_meshCache.size(); ++i) delete m_meshCache[i];
    m_meshCache.resize(0);
}

void ShapeCharacterDef::addMeshSet(MeshSet* meshes) {
    if (meshes) m_meshCache.push_back(meshes);
}

}  // namespace swf
