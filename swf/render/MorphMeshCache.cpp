/*
 * Keeps one tessellation per ratio in a list sorted for binary search, plus a single spare for a
 * set that did not fit. Lookups try the list, then the spare. Storing first detaches what the
 * ratio had, then puts it in the list if the limits allow, or else makes it the spare. The cache
 * owns its entries and their meshes.
 */
#include "swf/render/MorphMeshCache.h"

#include <algorithm>

#include "swf/render/MeshSet.h"

namespace swf {

namespace {

void destroy(MorphMeshCache::Entry* entry) {
    if (!entry) return;
    delete entry->m_meshes;
    delete entry;
}

// Where the ratio is or would go among entries by ascending ratio.
int slotOf(const array<MorphMeshCache::Entry*>& entries, float ratio) {
    const auto* found = std::lower_bound(entries.begin(), entries.end(), ratio,
                                         [](const MorphMeshCache::Entry* entry, float value) {
                                             return entry->m_ratio < value;
                                         });
    return int(found - entries.begin());
}

}  // namespace

MorphMeshCache::Entry* MorphMeshCache::find(float ratio) {
    const int slot = slotOf(m_entries, ratio);
    if (slot < m_entries.size() && m_entries[slot]->m_ratio == ratio) return m_entries[slot];
    return m_spare && m_spare->m_ratio == ratio ? m_spare : nullptr;
}

void MorphMeshCache::store(float ratio, MeshSet* meshes, const array<FillStyle>& fillStyles,
                           const array<LineStyle>& lineStyles) {
    Entry* entry = find(ratio);
    if (entry && entry == m_spare) {
        m_spare = nullptr;
    } else if (entry) {
        // Taken out of the list and the vertex total first, so the limits below judge the new set
        // as if the ratio were new.
        m_entries.remove(slotOf(m_entries, ratio));
        m_vertices -= entry->m_vertices;
    } else {
        entry = new Entry();
        entry->m_ratio = ratio;
    }
    delete entry->m_meshes;
    entry->m_meshes = meshes;
    entry->m_fillStyles = fillStyles;
    entry->m_lineStyles = lineStyles;
    entry->m_vertices = meshes ? meshes->getVertexCount() : 0;
    // The insertion comes last, so it is tried only within both limits; if it fails, the entry
    // becomes the spare.
    if (m_entries.size() < kMaxRatios && m_vertices + entry->m_vertices <= kMaxVertices &&
        m_entries.insert(slotOf(m_entries, ratio), entry)) {
        m_vertices += entry->m_vertices;
        return;
    }
    destroy(m_spare);
    m_spare = entry;
}

void MorphMeshCache::clear() {
    for (Entry* entry : m_entries) destroy(entry);
    m_entries.resize(0);
    destroy(m_spare);
    m_spare = nullptr;
    m_vertices = 0;
}

}  // namespace swf
