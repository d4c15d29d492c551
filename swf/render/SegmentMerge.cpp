#include "swf/render/SegmentMerge.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace swf {

namespace {

// Twips within which the ends of two runs meet; also the side of the grid cells the ends
// are filed in, so that ends that meet lie in the same or neighbouring cells.
constexpr double kMeetDistance = 1e-4;
// Ends of a cell that lie close to a point but do not meet it are passed over up to this
// many at a time (only many distinct ends packed into a few ten-thousandths of a twip
// come near it).
constexpr int kMaxNearMisses = 16;
// Cell coordinates stay inside this range.
constexpr double kMaxCell = 4e18;

bool meet(const Point& a, const Point& b) {
    return std::fabs(a.m_x - b.m_x) < kMeetDistance && std::fabs(a.m_y - b.m_y) < kMeetDistance;
}

// One end of a run: run * 2 + side (0 its first point, 1 its last).
typedef int End;
constexpr End kNoEnd = -1;
int runOf(End end) { return end >> 1; }
int sideOf(End end) { return end & 1; }

struct CellKey {
    int64_t x = 0;
    int64_t y = 0;

    bool operator<(const CellKey& other) const { return x < other.x || (x == other.x && y < other.y); }
    bool operator==(const CellKey& other) const { return x == other.x && y == other.y; }
};

int64_t cellCoordinate(float value) {
    const double cell = std::floor(double(value) / kMeetDistance);
    return int64_t(std::max(-kMaxCell, std::min(kMaxCell, cell)));
}

// A chain end filed in a cell under the chain that had it then; it no longer counts once
// the end is inside a chain or belongs to another one.
struct Entry {
    int owner;
    End end;
};

// Cells keep their entries as heaps with the lowest owner on top.
bool laterOwner(const Entry& a, const Entry& b) { return a.owner > b.owner; }

struct KeyedEnd {
    CellKey key;
    End end;

    bool operator<(const KeyedEnd& other) const { return key < other.key; }
};

// The runs become chains of runs, each chain named by the run that stays (its owner).
// Runs in a chain are linked end to end without a direction, so a chain is reversed by
// swapping its head and its tail, and a point dropped at a joint is a trimmed run end.
class Merger {
public:
    explicit Merger(array<Segment>& segments) : m_segments(segments) {}

    bool prepare();
    void mergeAll();
    // The chains, in the order of their owners, as the new runs.
    void build();
    int getEndsLookedAt() const { return m_endsLookedAt; }

private:
    const Point& pointAt(End end) const {
        const array<Point>& points = m_segments[runOf(end)].m_points;
        return sideOf(end) == 0 ? points[0] : points.back();
    }
    bool chained(int run) const { return m_segments[run].m_points.size() >= 2; }
    int find(int run) {
        while (m_parent[run] != run) {
            m_parent[run] = m_parent[m_parent[run]];
            run = m_parent[run];
        }
        return run;
    }
    bool counts(const Entry& entry) {
        const int owner = entry.owner;
        return find(runOf(entry.end)) == owner && (m_head[owner] == entry.end || m_tail[owner] == entry.end);
    }
    int cellIndex(const CellKey& key) const;
    void file(int owner, End end);
    // The lowest owner other than `self` with an end in the cell that meets the point.
    Entry lowestMeeting(int cell, const Point& point, int self);
    Entry lowestMeeting(End end, int self);
    void join(int s, int t);
    void link(End a, End b) {
        m_link[a] = b;
        m_link[b] = a;
    }
    void appendChain(int owner, array<Point>& out) const;

    array<Segment>& m_segments;
    array<int> m_parent;
    array<End> m_head;
    array<End> m_tail;
    // Per end: the end it is joined to, whether its point is dropped, its cell.
    array<End> m_link;
    array<bool> m_trimmed;
    array<int> m_cellOfEnd;
    array<CellKey> m_cells;
    array<array<Entry>> m_entries;
    int m_endsLookedAt = 0;
};

bool Merger::prepare() {
    const int runs = m_segments.size();
    if (!m_parent.resize(runs) || !m_head.resize(runs) || !m_tail.resize(runs) || !m_link.resize(2 * runs) ||
        !m_trimmed.resize(2 * runs) || !m_cellOfEnd.resize(2 * runs))
        return false;
    array<KeyedEnd> keyed;
    if (!keyed.reserve(2 * runs)) return false;
    for (int run = 0; run < runs; ++run) {
        m_parent[run] = run;
        m_head[run] = 2 * run;
        m_tail[run] = 2 * run + 1;
        for (int side = 0; side < 2; ++side) {
            const End end = 2 * run + side;
            m_link[end] = kNoEnd;
            m_trimmed[end] = false;
            m_cellOfEnd[end] = -1;
            if (!chained(run)) continue;
            const Point& point = pointAt(end);
            // An end that is not a number meets nothing.
            if (!std::isfinite(point.m_x) || !std::isfinite(point.m_y)) continue;
            keyed.push_back(KeyedEnd{CellKey{cellCoordinate(point.m_x), cellCoordinate(point.m_y)}, end});
        }
    }
    std::sort(keyed.begin(), keyed.end());
    for (int i = 0; i < keyed.size(); ++i) {
        if (m_cells.size() == 0 || !(m_cells.back() == keyed[i].key)) {
            if (!m_cells.push_back(keyed[i].key)) return false;
        }
        m_cellOfEnd[keyed[i].end] = m_cells.size() - 1;
    }
    if (!m_entries.resize(m_cells.size())) return false;
    for (const KeyedEnd& each : keyed) file(runOf(each.end), each.end);
    return true;
}

int Merger::cellIndex(const CellKey& key) const {
    const CellKey* found = std::lower_bound(m_cells.begin(), m_cells.end(), key);
    return found != m_cells.end() && *found == key ? int(found - m_cells.begin()) : -1;
}

void Merger::file(int owner, End end) {
    const int cell = m_cellOfEnd[end];
    if (cell < 0) return;
    array<Entry>& entries = m_entries[cell];
    if (!entries.push_back(Entry{owner, end})) return;
    std::push_heap(entries.begin(), entries.end(), laterOwner);
}

Entry Merger::lowestMeeting(int cell, const Point& point, int self) {
    array<Entry>& entries = m_entries[cell];
    Entry found{INT_MAX, kNoEnd};
    Entry passed[kMaxNearMisses + 2];
    int passedCount = 0;
    while (entries.size() > 0 && passedCount < kMaxNearMisses + 2) {
        const Entry top = entries[0];
        ++m_endsLookedAt;
        std::pop_heap(entries.begin(), entries.end(), laterOwner);
        entries.resize(entries.size() - 1);
        // Ends that no longer count are dropped for good.
        if (!counts(top)) continue;
        passed[passedCount++] = top;
        if (top.owner != self && meet(pointAt(top.end), point)) {
            found = top;
            break;
        }
    }
    for (int i = 0; i < passedCount; ++i) {
        entries.push_back(passed[i]);
        std::push_heap(entries.begin(), entries.end(), laterOwner);
    }
    return found;
}

Entry Merger::lowestMeeting(End end, int self) {
    Entry best{INT_MAX, kNoEnd};
    const int cell = m_cellOfEnd[end];
    if (cell < 0) return best;
    const CellKey centre = m_cells[cell];
    const Point& point = pointAt(end);
    for (int64_t dx = -1; dx <= 1; ++dx) {
        for (int64_t dy = -1; dy <= 1; ++dy) {
            const int near = cellIndex(CellKey{centre.x + dx, centre.y + dy});
            if (near < 0) continue;
            const Entry candidate = lowestMeeting(near, point, self);
            if (candidate.owner < best.owner) best = candidate;
        }
    }
    return best;
}

void Merger::join(int s, int t) {
    const End sFirst = m_head[s];
    const End sLast = m_tail[s];
    const End tFirst = m_head[t];
    const End tLast = m_tail[t];
    End kept = kNoEnd;
    if (meet(pointAt(tFirst), pointAt(sLast))) {
        // S without its last point, then T.
        link(sLast, tFirst);
        m_trimmed[sLast] = true;
        m_head[t] = kept = sFirst;
    } else if (meet(pointAt(tLast), pointAt(sLast))) {
        // T, then S reversed without its last point.
        link(tLast, sLast);
        m_trimmed[sLast] = true;
        m_tail[t] = kept = sFirst;
    } else if (meet(pointAt(tLast), pointAt(sFirst))) {
        // T without its last point, then S.
        link(tLast, sFirst);
        m_trimmed[tLast] = true;
        m_tail[t] = kept = sLast;
    } else {
        // S reversed without its last point, then T.
        link(sFirst, tFirst);
        m_trimmed[sFirst] = true;
        m_head[t] = kept = sLast;
    }
    m_parent[s] = t;
    file(t, kept);
}

void Merger::mergeAll() {
    for (int s = m_segments.size() - 1; s >= 0; --s) {
        if (!chained(s)) continue;
        const Entry byLast = lowestMeeting(m_tail[s], s);
        const Entry byFirst = lowestMeeting(m_head[s], s);
        const int t = std::min(byLast.owner, byFirst.owner);
        if (t != INT_MAX) join(s, t);
    }
}

void Merger::appendChain(int owner, array<Point>& out) const {
    End entered = m_head[owner];
    while (entered != kNoEnd) {
        const int run = runOf(entered);
        const End left = entered ^ 1;
        const array<Point>& points = m_segments[run].m_points;
        const int n = points.size();
        const int from = m_trimmed[entered] ? 1 : 0;
        const int to = n - (m_trimmed[left] ? 1 : 0);
        for (int i = from; i < to; ++i) out.push_back(points[sideOf(entered) == 0 ? i : n - 1 - i]);
        entered = m_link[left];
    }
}

void Merger::build() {
    array<Segment> merged;
    for (int run = 0; run < m_segments.size(); ++run) {
        if (chained(run) && find(run) != run) continue;
        if (!merged.push_back(Segment())) continue;
        Segment& out = merged.back();
        out.m_side = m_segments[run].m_side;
        // A run that is in no chain is taken over as it is.
        if (chained(run))
            appendChain(run, out.m_points);
        else
            out.m_points.swap(m_segments[run].m_points);
    }
    m_segments.swap(merged);
}

}  // namespace

int mergeSegments(array<Segment>& segments) {
    if (segments.size() < 2) return 0;
    Merger merger(segments);
    if (!merger.prepare()) return 0;
    merger.mergeAll();
    merger.build();
    return merger.getEndsLookedAt();
}

}  // namespace swf
