#include "Classes/SuffixSort.h"

#include <utility>
#include <vector>

// The sort keeps suffixes in groups that share their first h bytes and doubles h on
// every pass. A group's number is the slot of its last member, so numbers compare like
// the groups' order; a suffix's key at the next pass is the number of the suffix h bytes
// further on. Sorted slots are marked in index by a negative run length, so later passes
// step over whole sorted runs.

namespace {

// Groups of fewer entries are sorted by selection.
constexpr int32_t kSelectionLimit = 16;

class SuffixSorter {
public:
    SuffixSorter(int32_t* index, int32_t* rank) : m_index(index), m_rank(rank) {}

    void setDepth(int32_t h) { m_depth = h; }

    // Sorts the group in slots [start, end) by the keys at the current depth, giving each
    // new group its number. Lower parts are finished before higher parts are numbered or
    // split: their new numbers then stay below those of the parts still waiting.
    void refine(int32_t start, int32_t end) {
        m_tasks.push_back({start, end, false});
        while (!m_tasks.empty()) {
            Task task = m_tasks.back();
            m_tasks.pop_back();
            if (task.numberOnly) {
                setGroup(task.start, task.end);
            } else if (task.end - task.start < kSelectionLimit) {
                selectionSort(task.start, task.end);
            } else {
                partition(task.start, task.end);
            }
        }
    }

private:
    struct Task {
        int32_t start;
        int32_t end;
        bool numberOnly;  // the slots form one group already: set their number
    };

    int32_t key(int32_t slot) const { return m_rank[m_index[slot] + m_depth]; }

    void setGroup(int32_t start, int32_t end) {
        for (int32_t slot = start; slot < end; ++slot) m_rank[m_index[slot]] = end - 1;
        if (end - start == 1) m_index[start] = -1;
    }

    // Repeatedly moves the entries with the smallest key to the front as a new group.
    // The keys are read once, before the first group is numbered: an entry whose key
    // would have become smaller stays with the others and is told apart at a later pass.
    void selectionSort(int32_t start, int32_t end) {
        int32_t keys[kSelectionLimit];
        int32_t* index = m_index + start;
        int32_t count = end - start;
        for (int32_t i = 0; i < count; ++i) keys[i] = key(start + i);
        int32_t first = 0;
        while (first < count) {
            int32_t smallest = keys[first];
            int32_t equal = 1;
            for (int32_t i = first + 1; i < count; ++i) {
                int32_t k = keys[i];
                if (k < smallest) {
                    smallest = k;
                    swapEntries(keys, index, i, first);
                    equal = 1;
                } else if (k == smallest) {
                    swapEntries(keys, index, i, first + equal);
                    ++equal;
                }
            }
            setGroup(start + first, start + first + equal);
            first += equal;
        }
    }

    // Three-way split around the key of the middle entry: lower, equal, higher. The keys
    // are scattered over memory; the ones a few steps ahead at both ends are fetched early.
    void partition(int32_t start, int32_t end) {
        constexpr int32_t kAhead = 16;
        int32_t pivot = key(start + (end - start) / 2);
        int32_t lower = start, slot = start, higher = end;
        while (slot < higher) {
            if (slot + kAhead < higher) {
                __builtin_prefetch(&m_rank[m_index[slot + kAhead] + m_depth]);
                __builtin_prefetch(&m_rank[m_index[higher - kAhead] + m_depth]);
            }
            int32_t k = key(slot);
            if (k < pivot) {
                std::swap(m_index[lower++], m_index[slot++]);
            } else if (k > pivot) {
                std::swap(m_index[slot], m_index[--higher]);
            } else {
                ++slot;
            }
        }
        // Done in reverse order of pushing: lower, then equal, then higher.
        if (higher < end) m_tasks.push_back({higher, end, false});
        m_tasks.push_back({lower, higher, true});
        if (start < lower) m_tasks.push_back({start, lower, false});
    }

    static void swapEntries(int32_t* keys, int32_t* index, int32_t a, int32_t b) {
        std::swap(keys[a], keys[b]);
        std::swap(index[a], index[b]);
    }

    int32_t* m_index;
    int32_t* m_rank;
    int32_t m_depth = 0;
    std::vector<Task> m_tasks;
};

// Groups by the first byte; the empty suffix is alone in slot 0.
void bucketByFirstByte(const uint8_t* data, int32_t size, int32_t* index, int32_t* rank) {
    int32_t counts[256] = {};
    for (int32_t i = 0; i < size; ++i) ++counts[data[i]];
    int32_t first[256];
    int32_t slot = 1;
    for (int b = 0; b < 256; ++b) {
        first[b] = slot;
        slot += counts[b];
    }
    int32_t next[256];
    for (int b = 0; b < 256; ++b) next[b] = first[b];
    for (int32_t i = 0; i < size; ++i) index[next[data[i]]++] = i;
    index[0] = size;
    for (int32_t i = 0; i < size; ++i) rank[i] = first[data[i]] + counts[data[i]] - 1;
    rank[size] = 0;
    for (int b = 0; b < 256; ++b)
        if (counts[b] == 1) index[first[b]] = -1;
    index[0] = -1;
}

}  // namespace

void sortSuffixes(const uint8_t* data, int32_t size, int32_t* index, int32_t* rank) {
    bucketByFirstByte(data, size, index, rank);
    SuffixSorter sorter(index, rank);
    const int32_t slots = size + 1;
    for (int32_t h = 1; index[0] != -slots; h *= 2) {
        sorter.setDepth(h);
        int32_t slot = 0;
        int32_t runStart = -1;  // first slot of the sorted run being walked
        while (slot < slots) {
            if (index[slot] < 0) {
                if (runStart < 0) runStart = slot;
                slot -= index[slot];
                continue;
            }
            if (runStart >= 0) {
                index[runStart] = -(slot - runStart);
                runStart = -1;
            }
            int32_t end = rank[index[slot]] + 1;
            sorter.refine(slot, end);
            slot = end;
        }
        if (runStart >= 0) index[runStart] = -(slot - runStart);
    }
    for (int32_t i = 0; i < slots; ++i) index[rank[i]] = i;
}
