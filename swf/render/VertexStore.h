#pragma once
// The vertex records of one tessellation run: three doubles (x, y, 0) each, handed to the
// GLU tesselator as coordinates and vertex data. The tesselator keeps pointers to them
// until the polygon ends, so records live in chunks of 8,192 that never move; clear()
// keeps the chunks for the next polygon of the same run.

#include "swf/core/Array.h"

namespace swf {

class VertexStore {
public:
    static constexpr int kChunkRecords = 8192;

    VertexStore() = default;
    ~VertexStore();
    VertexStore(const VertexStore&) = delete;
    VertexStore& operator=(const VertexStore&) = delete;

    void clear() { m_count = 0; }
    // A new record, or null when no memory can be had for another chunk.
    double* add(double x, double y);
    int size() const { return m_count; }

private:
    array<double*> m_chunks;
    int m_count = 0;
};

}  // namespace swf
