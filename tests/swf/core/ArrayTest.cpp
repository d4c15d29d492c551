// array, stack_array, fixed_array and queue.

#include <gtest/gtest.h>
#include <vector>

#include "swf/core/Array.h"
#include "swf/core/FixedArray.h"
#include "swf/core/Queue.h"
#include "swf/core/StackArray.h"
#include "swf/core/String.h"
#include "tests/swf/core/CountingAllocator.h"

using namespace swf;
using swftest::CountingAllocator;

namespace {

// Copies the elements into a vector, so one comparison checks length, order and values together.
template <class T>
std::vector<T> contents(const array<T>& a) {
    return std::vector<T>(a.begin(), a.end());
}

}  // namespace

// When n elements no longer fit, the new capacity is n + n / 2 in whole numbers: 1 gives 1, 2
// gives 3, 4 gives 6, 7 gives 10, 11 gives 16 and 17 gives 25.
TEST(Array, GrowsToOneAndAHalfTimesTheNeededSize) {
    array<int> a;
    std::vector<int> capacities;
    for (int i = 0; i < 16; ++i) {
        a.push_back(i);
        if (capacities.empty() || capacities.back() != a.capacity()) capacities.push_back(a.capacity());
    }
    EXPECT_EQ((std::vector<int>{1, 3, 6, 10, 16}), capacities);
    a.push_back(16);
    EXPECT_EQ(25, a.capacity());

    a.resize(0);
    EXPECT_EQ(25, a.capacity());  // shrinking keeps the buffer
    a.resize(30);                 // above the capacity: 30 + 15
    EXPECT_EQ(45, a.capacity());
    // Elements added by resize are zeroed, even for a plain int.
    EXPECT_EQ(0, a[29]);
}

TEST(Array, RemoveAndInsertKeepOrder) {
    array<String> a;
    for (const char* s : {"a", "b", "c", "d"}) a.push_back(String(s));
    a.remove(1);
    ASSERT_EQ(3, a.size());
    EXPECT_STREQ("a", a[0].c_str());
    EXPECT_STREQ("c", a[1].c_str());
    EXPECT_STREQ("d", a[2].c_str());

    a.insert(1, String("a string that lives on the heap"));
    a.insert(a.size(), String("end"));  // inserting at the size appends
    // The argument refers into the buffer being shifted, so insert has to take its copy of "c"
    // before moving anything. Four pushes left a capacity of 6 and this makes six elements, so it
    // is the shift that is tested here and not a reallocation.
    a.insert(0, a[2]);                  // an element of the array itself
    const char* expected[] = {"c", "a", "a string that lives on the heap", "c", "d", "end"};
    ASSERT_EQ(6, a.size());
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(expected[i], a[i].c_str()) << i;

    array<int> one;
    one.push_back(7);
    const int capacity = one.capacity();
    one.remove(0);
    EXPECT_EQ(0, one.size());
    EXPECT_EQ(capacity, one.capacity());
}

TEST(Array, PushingAnOwnElementWhileGrowing) {
    array<String> a;
    a.push_back(String("a string that lives on the heap"));
    // The buffer moves when the size reaches 2, 4, 7 and 11. Each time a[0] lies in the old block,
    // so the new element must be copied before that block is given up.
    for (int i = 0; i < 10; ++i) a.push_back(a[0]);
    EXPECT_STREQ("a string that lives on the heap", a[10].c_str());
}

TEST(Array, CopiesAssignEveryElement) {
    CountingAllocator counter;
    {
        array<String> a;
        a.push_back(String("first string on the heap"));
        a.push_back(String("x"));
        // The first text needs a heap block, so copies that shared one buffer would release it
        // twice, and a missed release would leave live() above zero.
        array<String> b(a);
        array<String> c;
        c = b;
        ASSERT_EQ(2, c.size());
        EXPECT_STREQ("first string on the heap", c[0].c_str());
    }
    EXPECT_EQ(0, counter.live());
}

TEST(Array, FixedBufferSpillsToTheHeapInsteadOfWritingPastIt) {
    CountingAllocator counter;
    // Declared outside the inner scope because the array only borrows the slots; they must outlive
    // it.
    int slots[4] = {};
    {
        array<int> a;
        a.setFixedBuffer(slots, 4);
        for (int i = 0; i < 4; ++i) a.push_back(i + 1);
        EXPECT_EQ(0, counter.allocations());
        EXPECT_EQ(slots, a.data());
        a.reserve(100);  // does nothing on a fixed buffer
        EXPECT_EQ(4, a.capacity());

        // The fifth element moves the array to its own heap block and ends the fixed mode for good
        // in this test, so later growth follows the usual rule.
        a.push_back(5);
        EXPECT_NE(slots, a.data());
        EXPECT_FALSE(a.isFixedBuffer());
        EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), contents(a));
        a.resize(40);
        EXPECT_EQ(0, a[39]);
    }
    EXPECT_EQ(0, counter.live());
    // After the spill the borrowed slots keep their last contents: the array neither writes to
    // them nor frees them.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), std::vector<int>(slots, slots + 4));
}

TEST(StackArray, InlineWhenTheExpectedCountFits) {
    CountingAllocator counter;
    {
        // The choice asks for an expected count below the inline size: 7 starts inline, 8 goes to
        // the heap. The inline buffer still takes all 8 elements before it overflows.
        stack_array<int, 8> small(7);
        EXPECT_TRUE(small.usesInlineBuffer());
        for (int i = 0; i < 8; ++i) small.push_back(i);
        EXPECT_EQ(0, counter.allocations());
        small.push_back(8);  // outgrows the inline buffer
        EXPECT_FALSE(small.usesInlineBuffer());
        // Clearing does more than set the size to zero: it frees the heap block and returns to the
        // inline buffer.
        small.clear();
        EXPECT_EQ(0, counter.live());
        EXPECT_TRUE(small.usesInlineBuffer());

        stack_array<int, 8> large(8);
        EXPECT_FALSE(large.usesInlineBuffer());
        large.push_back(1);
        EXPECT_EQ(1, counter.live());
    }
    EXPECT_EQ(0, counter.live());
}

TEST(FixedArray, SizedOnce) {
    fixed_array<String> slots;
    slots.resize(3);
    ASSERT_EQ(3, slots.size());
    EXPECT_STREQ("", slots[2].c_str());
    slots[0] = "slot value that needs a heap block";
    // Once the array has a size, a later resize is ignored, whether larger or zero, so the
    // elements stay where they are.
    slots.resize(10);
    EXPECT_EQ(3, slots.size());
    slots.resize(0);
    EXPECT_EQ(3, slots.size());
}

TEST(Queue, FirstInFirstOut) {
    CountingAllocator counter;
    {
        queue<array<int>> q;
        array<int> values;
        values.push_back(1);
        values.push_back(2);
        // Push stores a copy, so adding 3 to values afterwards leaves the first entry at two
        // elements. Each entry owns a heap block, which pop has to release.
        q.push(values);
        values.push_back(3);
        q.push(values);
        ASSERT_EQ(2, q.size());
        EXPECT_EQ(2, q.front().size());
        q.pop();
        EXPECT_EQ(3, q.front().size());
        q.pop();
        EXPECT_TRUE(q.isEmpty());
        q.push(values);  // the emptied queue links from scratch
        EXPECT_EQ(1, q.size());
    }
    EXPECT_EQ(0, counter.live());
}
