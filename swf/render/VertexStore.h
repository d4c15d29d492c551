#pragma once
// The vertex records of one tessellation run: three doubles (x, y, 0) each, handed to the
// GLU tesselator as coordinates and vertex data. The tesselator keeps pointers to them
// until the polygon ends, so the records lie in one block that never moves. A run gets a
// fixed number of records (8,192 unless asked otherwise): every point fed and every vertex
// the tesselator makes at a crossing takes one, and past them none is given. clear()
// starts the next run.

namespace swf {

class VertexStore {
public:
    static constexpr int kRecords = 8192;

    explicit VertexStore(int capacity = kRecords);
    ~VertexStore();
    VertexStore(const VertexStore&) = delete;
    VertexStore& operator=(const VertexStore&) = delete;

    void clear() {
        m_count = 0;
        m_refused = false;
    }
    // A new record, or null when the run has had all its records (or no memory can be had
    // for the block).
    double* add(double x, double y);
    int size() const { return m_count; }
    int capacity() const { return m_capacity; }
    // Whether a record was asked for and refused since the last clear().
    bool refused() const { return m_refused; }

private:
    double* m_records = nullptr;
    int m_capacity;
    int m_count = 0;
    bool m_refused = false;
};

}  // namespace swf
