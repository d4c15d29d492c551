#pragma once
// The definition behind DefineMorphShape (46) and DefineMorphShape2 (84): a shape given
// twice, at ratio 0 and at ratio 1, with the same styles and edges in the same order. The
// shape this definition is itself holds the in-between shape of the last ratio drawn (of
// ratio 0 after reading), so bounds and hit tests answer for it; drawing interpolates
// again when an instance's ratio differs and tessellates it once per ratio and scale band,
// keeping the tessellations of the ratios drawn.

#include <cstdint>

#include "swf/core/SmartPtr.h"
#include "swf/render/MorphMeshCache.h"
#include "swf/render/ShapeCharacterDef.h"

namespace swf {

class MeshSet;

class Morph2CharacterDef : public ShapeCharacterDef {
public:
    explicit Morph2CharacterDef(Player* player);
    ~Morph2CharacterDef() override;

    // The record after the character id. A fill style of a type the record cannot have
    // ends the read (logged): such a morph draws nothing.
    void read(Stream* in, int tagType, bool withStyle, MovieDefinitionSub* movie);
    // Draws an instance at its ratio.
    void display(Character* instance) override;
    using ShapeCharacterDef::display;

    const ShapeCharacterDef& getStartShape() const { return *m_start; }
    const ShapeCharacterDef& getEndShape() const { return *m_end; }
    // The ratio of the in-between shape; -1 before the first read.
    float getLastRatio() const { return m_lastRatio; }
    // The tessellation of the last drawing, or null.
    const MeshSet* getMeshSet() const { return m_drawn; }
    const MorphMeshCache& getMeshCache() const { return m_meshCache; }
    bool isReadable() const { return m_readable; }
    uint32_t getEndEdgesOffset() const { return m_endEdgesOffset; }

private:
    // One MORPHFILLSTYLE into both shapes' styles; false for a type it cannot read.
    bool readFillStyle(Stream* in, MovieDefinitionSub* movie, FillStyle* start, FillStyle* end);
    bool readLineStyle(Stream* in, int tagType, MovieDefinitionSub* movie);
    // The definition's own styles and paths take the size of the start shape's.
    void sizeInBetweenShape();
    // The in-between bound, styles and paths at the ratio.
    void interpolate(float ratio);

    smart_ptr<ShapeCharacterDef> m_start;
    smart_ptr<ShapeCharacterDef> m_end;
    uint32_t m_endEdgesOffset = 0;
    int m_fillStyleCount = 0;
    int m_lineStyleCount = 0;
    float m_lastRatio = -1.0f;
    MorphMeshCache m_meshCache;
    // In the cache.
    const MeshSet* m_drawn = nullptr;
    bool m_readable = false;
};

}  // namespace swf
