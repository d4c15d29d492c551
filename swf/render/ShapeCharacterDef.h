#pragma once
// The definition of a vector shape: its bound in pixels, its fill and line styles and its
// outline (paths in twips), with the tessellations cached per tolerance. Filled from the
// shape tags, by the font reader, the morph shapes and the drawing canvas.

#include "swf/core/Array.h"
#include "swf/core/CharacterDef.h"
#include "swf/core/Rect.h"
#include "swf/render/FillStyle.h"
#include "swf/render/LineStyle.h"
#include "swf/render/ShapePath.h"

namespace swf {

class MeshSet;

class ShapeCharacterDef : public CharacterDef {
public:
    // No styles, no paths, a zero bound and an empty mesh cache.
    explicit ShapeCharacterDef(Player* player);
    ~ShapeCharacterDef() override;
    ShapeCharacterDef(const ShapeCharacterDef&) = delete;
    ShapeCharacterDef& operator=(const ShapeCharacterDef&) = delete;

    void getBound(Rect* bound) override;
    // The bound of the geometry in pixels: the start and every edge's anchor of each path
    // that has edges (control points bulge beyond it). Without such paths x and y run
    // from 5e8 down to -5e8.
    void computeBound(Rect* bound) const;
    // Deletes every cached tessellation, so the next display tessellates again.
    void flushCache();

    // The cache takes ownership.
    void addMeshSet(MeshSet* meshes);
    int getMeshSetCount() const { return m_meshCache.size(); }

    array<FillStyle>& getFillStyles() { return m_fillStyles; }
    array<LineStyle>& getLineStyles() { return m_lineStyles; }
    array<Path>& getPaths() { return m_paths; }
    const array<FillStyle>& getFillStyles() const { return m_fillStyles; }
    const array<LineStyle>& getLineStyles() const { return m_lineStyles; }
    const array<Path>& getPaths() const { return m_paths; }
    void setBound(const Rect& bound) { m_bound = bound; }

protected:
    array<FillStyle> m_fillStyles;
    array<LineStyle> m_lineStyles;
    array<Path> m_paths;
    Rect m_bound;
    Rect m_edgeBound;
    bool m_usesNonScalingStrokes = false;
    bool m_usesScalingStrokes = false;

private:
    array<MeshSet*> m_meshCache;
};

}  // namespace swf
