#include "swf/lib/ArraySort.h"

#include <cstring>
#include <utility>

#include "swf/core/ASEnvironment.h"
#include "swf/core/CallMethod.h"
#include "swf/vm/AS2Integer.h"
#include "swf/vm/ActionRunState.h"

namespace swf {

namespace {

// Ranges this short are left to the insertion sort.
constexpr int kSmallRange = 16;

void swapValues(ASValue& a, ASValue& b) {
    // Values move bitwise in the player's containers; a swap through a copy would run
    // the getter of a bound property.
    char bytes[sizeof(ASValue)];
    std::memcpy(bytes, static_cast<void*>(&a), sizeof(ASValue));
    std::memcpy(static_cast<void*>(&a), static_cast<void*>(&b), sizeof(ASValue));
    std::memcpy(static_cast<void*>(&b), bytes, sizeof(ASValue));
}

void insertionSort(ASValue* v, int count, ArraySorter& order) {
    for (int i = 1; i < count; ++i) {
        for (int j = i; j > 0 && order.before(v[j], v[j - 1]); --j) swapValues(v[j], v[j - 1]);
    }
}

void siftDown(ASValue* v, int root, int count, ArraySorter& order) {
    for (;;) {
        int largest = root;
        const int left = 2 * root + 1;
        const int right = left + 1;
        if (left < count && order.before(v[largest], v[left])) largest = left;
        if (right < count && order.before(v[largest], v[right])) largest = right;
        if (largest == root) return;
        swapValues(v[root], v[largest]);
        root = largest;
    }
}

void heapSort(ASValue* v, int count, ArraySorter& order) {
    for (int i = count / 2 - 1; i >= 0; --i) siftDown(v, i, count, order);
    for (int end = count - 1; end > 0; --end) {
        swapValues(v[0], v[end]);
        siftDown(v, 0, end, order);
    }
}

// Moves the median of the first, middle and last values to the first place.
void medianToFirst(ASValue* v, int count, ArraySorter& order) {
    ASValue* a = &v[0];
    ASValue* b = &v[count / 2];
    ASValue* c = &v[count - 1];
    ASValue* median;
    if (order.before(*a, *b))
        median = order.before(*b, *c) ? b : (order.before(*a, *c) ? c : a);
    else
        median = order.before(*a, *c) ? a : (order.before(*b, *c) ? c : b);
    if (median != a) swapValues(*a, *median);
}

// Partitions round the first value; its final place. Both scans stop at the range's
// ends, so no answer of the order takes them outside it, and each round moves both.
int partition(ASValue* v, int count, ArraySorter& order) {
    const ASValue pivot(v[0]);
    int i = 0;
    int j = count;
    for (;;) {
        do ++i; while (i < count && order.before(v[i], pivot));
        do --j; while (j > 0 && order.before(pivot, v[j]));
        if (i >= j) break;
        swapValues(v[i], v[j]);
    }
    swapValues(v[0], v[j]);
    return j;
}

void sortRange(ASValue* v, int count, int depth, ArraySorter& order) {
    while (count > kSmallRange) {
        if (depth-- == 0) {
            heapSort(v, count, order);
            return;
        }
        medianToFirst(v, count, order);
        const int split = partition(v, count, order);
        // The smaller side by recursion, the larger by the loop: the stack stays
        // logarithmic.
        const int left = split;
        const int right = count - split - 1;
        if (left < right) {
            sortRange(v, left, depth, order);
            v += split + 1;
            count = right;
        } else {
            sortRange(v + split + 1, right, depth, order);
            count = left;
        }
    }
    insertionSort(v, count, order);
}

}  // namespace

bool StandardArraySorter::ascending(const ASValue& a, const ASValue& b) const {
    if (m_options & SORT_NUMERIC) return a.toNumber() < b.toNumber();
    const char* x = a.toString().c_str();
    const char* y = b.toString().c_str();
    if (m_options & SORT_CASEINSENSITIVE) {
        const int folded = String::stricmp(x, y);
        if (folded != 0) return folded < 0;
    }
    return std::strcmp(x, y) < 0;
}

bool StandardArraySorter::before(const ASValue& a, const ASValue& b) {
    return (m_options & SORT_DESCENDING) ? ascending(b, a) : ascending(a, b);
}

namespace {

// The member of an element; a getter (a string's length) runs on the element.
ASValue memberOf(const ASValue& element, const String& field) {
    ASValue member;
    element.getMember(field, &member);
    if (!member.isProperty()) return member;
    ASValue got;
    member.getProperty(element, &got);
    return got;
}

}  // namespace

bool FieldArraySorter::before(const ASValue& a, const ASValue& b) {
    return m_order.before(memberOf(a, m_field), memberOf(b, m_field));
}

bool CustomArraySorter::before(const ASValue& a, const ASValue& b) {
    if (!m_env || ActionRunState::current().isStopped() || !m_env->getPendingValue().isUndefined()) return false;
    const int depth = m_env->getStackSize();
    m_env->push(a);
    m_env->push(b);
    const ASValue answer = call_method(m_function, m_env, m_function, 2, m_env->getTopIndex(), "???");
    m_env->setStackSize(depth);
    return as2::toInt32(answer.toNumber()) == 1;
}

void introsort(array<ASValue>& values, ArraySorter& order) {
    const int count = values.size();
    if (count < 2) return;
    int log2 = 0;
    for (int n = count; n > 1; n >>= 1) ++log2;
    sortRange(values.data(), count, 2 * log2, order);
}

}  // namespace swf
