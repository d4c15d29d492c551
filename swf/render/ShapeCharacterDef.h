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

class CxForm;
class Matrix;
class MeshSet;
class MovieDefinitionSub;
class Stream;

class ShapeCharacterDef : public CharacterDef {
public:
    // No styles, no paths, a zero bound and an empty mesh cache.
    explicit ShapeCharacterDef(Player* player);
    ~ShapeCharacterDef() override;
    ShapeCharacterDef(const ShapeCharacterDef&) = delete;
    // Copies the styles, the paths, both bounds and the stroke flags; this shape's own
    // mesh cache stays as it was.
    ShapeCharacterDef& operator=(const ShapeCharacterDef& other);

    // One SHAPEWITHSTYLE record (DefineShape 2, DefineShape2 22, DefineShape3 32,
    // DefineShape4 83) or, without styles, one SHAPE record (glyphs, morph shapes). It
    // reads up to the end-of-shape record; style indices are kept as read.
    void read(Stream* in, int tagType, bool withStyle, MovieDefinitionSub* movie);

    // Draws an instance with its world matrix and colour transform at its parent's pixel
    // scale (1 without a parent).
    void display(Character* instance) override;
    // Draws the outline with the given styles: the cached tessellation of this scale's
    // band, made first when there is none. Nothing without a render handler or at a scale
    // of 0.
    void display(const Matrix& matrix, const CxForm& cxform, float pixelScale, const array<FillStyle>& fillStyles,
                 const array<LineStyle>& lineStyles) const;
    // Whether a point in local pixels hits a filled path: never outside the bound.
    bool pointTestLocal(float x, float y) override;
    void getBound(Rect* bound) override;
    // A pooled generic display object (an unpooled one when the player is gone).
    Character* createCharacterInstance(Character* parent, int id) override;

    // The bound of the geometry in pixels: the start and every edge's anchor of each path
    // that has edges (control points bulge beyond it). Without such paths x and y run
    // from 5e8 down to -5e8.
    void computeBound(Rect* bound) const;
    // Deletes every cached tessellation, so the next display tessellates again.
    void flushCache();

    // The cache takes ownership (the set is deleted when it cannot be held) and keeps the
    // sets by descending tolerance.
    void addMeshSet(MeshSet* meshes) const;
    int getMeshSetCount() const { return m_meshCache.size(); }
    const MeshSet* getMeshSet(int index) const { return m_meshCache[index]; }

    array<FillStyle>& getFillStyles() { return m_fillStyles; }
    array<LineStyle>& getLineStyles() { return m_lineStyles; }
    array<Path>& getPaths() { return m_paths; }
    const array<FillStyle>& getFillStyles() const { return m_fillStyles; }
    const array<LineStyle>& getLineStyles() const { return m_lineStyles; }
    const array<Path>& getPaths() const { return m_paths; }
    void setBound(const Rect& bound) { m_bound = bound; }
    const Rect& getEdgeBound() const { return m_edgeBound; }
    bool usesNonScalingStrokes() const { return m_usesNonScalingStrokes; }
    bool usesScalingStrokes() const { return m_usesScalingStrokes; }

protected:
    // A style array: a count byte (255 and, for DefineShape2 and later fills and for
    // every line array, a 16-bit count after it), then the styles, appended.
    void readFillStyles(Stream* in, int tagType, MovieDefinitionSub* movie);
    void readLineStyles(Stream* in, int tagType, MovieDefinitionSub* movie);
    // The screen pixel size in local pixels for a matrix and a pixel scale, or 0 when
    // nothing can be drawn there.
    static float pixelTolerance(const Matrix& matrix, float pixelScale);
    static float parentPixelScale(Character* instance);

    array<FillStyle> m_fillStyles;
    array<LineStyle> m_lineStyles;
    array<Path> m_paths;
    Rect m_bound;
    Rect m_edgeBound;
    bool m_usesNonScalingStrokes = false;
    bool m_usesScalingStrokes = false;

private:
    // Grown by display, which is const on the definition.
    mutable array<MeshSet*> m_meshCache;
};

}  // namespace swf
