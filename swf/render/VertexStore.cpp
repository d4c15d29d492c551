/*
 * Takes its block at the first add and fills it in order; clear only rewinds the count, so later
 * runs reuse the block.
 */
#include "swf/render/VertexStore.h"

#include "swf/core/Memory.h"

namespace swf {

VertexStore::VertexStore(int capacity) : m_capacity(capacity > 0 ? capacity : 1) {}

VertexStore::~VertexStore() { free_internal(m_records, sizeof(double) * 3 * size_t(m_capacity)); }

double* VertexStore::add(double x, double y) {
    // After a failed allocation the pointer stays null, so the next add tries again.
    if (!m_records) m_records = static_cast<double*>(try_malloc_internal(sizeof(double) * 3 * size_t(m_capacity)));
    if (!m_records || m_count == m_capacity) {
        m_refused = true;
        return nullptr;
    }
    double* record = m_records + 3 * m_count;
    record[0] = x;
    record[1] = y;
    record[2] = 0;
    ++m_count;
    return record;
}

}  // namespace swf
