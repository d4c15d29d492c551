#pragma once
// The tessellations of a morph's in-between shape, kept by ratio, each with the styles it
// was first drawn with (which keep the gradient bitmaps that drawing made), so that
// instances at different ratios are not tessellated again in every frame. At most
// kMaxRatios ratios and kMaxVertices vertices are kept; past them the set made last is
// kept on its own, until the next one takes its place.

#include "swf/core/Array.h"
#include "swf/core/Memory.h"
#include "swf/render/FillStyle.h"
#include "swf/render/LineStyle.h"

namespace swf {

class MeshSet;

class MorphMeshCache {
public:
    static constexpr int kMaxRatios = 512;
    static constexpr int kMaxVertices = 1 << 19;

    struct Entry {
        SWF_PLAYER_ALLOCATED

        float m_ratio = 0;
        MeshSet* m_meshes = nullptr;
        array<FillStyle> m_fillStyles;
        array<LineStyle> m_lineStyles;
        int m_vertices = 0;
    };

    MorphMeshCache() = default;
    ~MorphMeshCache() { clear(); }
    MorphMeshCache(const MorphMeshCache&) = delete;
    MorphMeshCache& operator=(const MorphMeshCache&) = delete;

    // What is kept for the ratio, or null.
    Entry* find(float ratio);
    // Takes the set made for the ratio (replacing what was kept for it) with copies of
    // the styles it was drawn with.
    void store(float ratio, MeshSet* meshes, const array<FillStyle>& fillStyles, const array<LineStyle>& lineStyles);
    void clear();

    // The ratios kept besides the one on its own, and their vertices.
    int getRatioCount() const { return m_entries.size(); }
    int getVertexCount() const { return m_vertices; }

private:
    // By ascending ratio.
    array<Entry*> m_entries;
    Entry* m_spare = nullptr;
    int m_vertices = 0;
};

}  // namespace swf
