#include "swf/render/VertexStore.h"

#include "swf/core/Memory.h"

namespace swf {

namespace {

constexpr size_t kChunkBytes = sizeof(double) * 3 * VertexStore::kChunkRecords;

}  // namespace

VertexStore::~VertexStore() {
    for (double* chunk : m_chunks) free_internal(chunk, kChunkBytes);
}

double* VertexStore::add(double x, double y) {
    const int chunk = m_count / kChunkRecords;
    if (chunk == m_chunks.size()) {
        double* block = static_cast<double*>(try_malloc_internal(kChunkBytes));
        if (!block) return nullptr;
        if (!m_chunks.push_back(block)) {
            free_internal(block, kChunkBytes);
            return nullptr;
        }
    }
    double* record = m_chunks[chunk] + 3 * (m_count % kChunkRecords);
    record[0] = x;
    record[1] = y;
    record[2] = 0;
    ++m_count;
    return record;
}

}  // namespace swf
