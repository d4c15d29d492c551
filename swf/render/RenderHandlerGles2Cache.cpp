// The replay of a render cache by the GLES2 back end.

#include "swf/core/Character.h"
#include "swf/core/CxForm.h"
#include "swf/core/Matrix.h"
#include "swf/render/RenderCache.h"
#include "swf/render/RenderHandlerGles2.h"

namespace swf {

void render_handler_gles2::draw(RenderCache* cache, Character* owner) {
    if (!cache) return;
    array<vector3df>& recorded = cache->getPositions();
    array<vector3df>& world = cache->getTransformedPositions();
    if (cache->isMatrixDirty() && owner) {
        const Matrix& matrix = owner->getWorldMatrix();
        world.resize(recorded.size());
        for (int i = 0; i < recorded.size(); ++i) {
            Point p;
            matrix.transform(&p, Point(recorded[i].x, recorded[i].y));
            world[i] = vector3df(p.m_x, p.m_y, 0);
        }
        cache->setMatrixDirty(false);
    }
    if (cache->isColorDirty() && owner) {
        const CxForm& cxform = owner->getWorldCxForm();
        for (int i = 0; i < cache->getEntryCount(); ++i) {
            RenderCache::Entry& entry = cache->getEntry(i);
            entry.m_transformedColor = cxform.transform(entry.m_color);
        }
        cache->setColorDirty(false);
    }

    // With an owner the world positions and colours are drawn; without one, the recording
    // as it is. Each batch draws its own index list, so neighbouring glyph quads stay apart.
    const bool inWorld = owner && world.size() == recorded.size();
    array<vector3df>& positions = inWorld ? world : recorded;
    const vector2df* texCoords = cache->getTexCoords().data();
    const uint16_t* indices = cache->getIndices().data();
    for (int i = 0; i < cache->getEntryCount(); ++i) {
        const RenderCache::Entry& entry = cache->getEntry(i);
        if (entry.m_kind != RenderCache::GLYPH_BATCH) continue;
        // A container recording around this replay holds none of it.
        if (cache != getRenderCache()) noteDrawingOutsideCache();
        useBitmap(entry.m_bitmap);
        if (m_maskLevel > 0) {
            for (int v = 0; v < entry.m_vertexCount; ++v) positions[entry.m_firstVertex + v].z = m_maskDepth;
        }
        const Color colour = inWorld ? entry.m_transformedColor : entry.m_color;
        m_batcher.queueIndexedTriangles(positions.data() + entry.m_firstVertex, texCoords + entry.m_firstVertex,
                                        packColor(colour), entry.m_vertexCount, indices + entry.m_firstIndex,
                                        entry.m_indexCount);
    }
}

}  // namespace swf
