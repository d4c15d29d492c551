// The player's hash table: sizing, growth, the insertion and erase rules that decide the
// slot order scripts see, and a randomised comparison with std::map.

#include <gtest/gtest.h>
#include <map>
#include <random>
#include <vector>

#include "swf/core/Hash.h"
#include "swf/core/StringHash.h"
#include "tests/swf/core/CountingAllocator.h"

using namespace swf;
using swftest::CountingAllocator;

namespace {

// Keys are their own hash, so natural slots can be worked out by hand.
struct IdentityHash {
    uint32_t operator()(int key) const { return static_cast<uint32_t>(key); }
};

// Many keys per chain.
struct CollidingHash {
    uint32_t operator()(int key) const { return static_cast<uint32_t>(key % 5); }
};

template <class H>
std::vector<int> keysInSlotOrder(const H& h) {
    std::vector<int> keys;
    for (auto it = h.begin(); it != h.end(); ++it) keys.push_back(it->first);
    return keys;
}

// Every chain starts at its natural slot, links only entries of that slot, ends, and
// together the chains hold exactly the occupied slots.
template <class H>
void expectChainsConsistent(const H& h) {
    const int slots = h.sizeMask() + 1;
    int occupied = 0;
    int reached = 0;
    for (int s = 0; s < slots; ++s) {
        const auto& e = h.entry_at(s);
        if (e.isEmpty()) continue;
        ++occupied;
        const int natural = static_cast<int>(e.hashValue & uint32_t(h.sizeMask()));
        if (natural != s) continue;  // not a head: reached through its chain
        int steps = 0;
        for (int at = s; at != -1; at = h.entry_at(at).next) {
            ASSERT_FALSE(h.entry_at(at).isEmpty()) << "chain runs into an empty slot";
            ASSERT_EQ(natural, static_cast<int>(h.entry_at(at).hashValue & uint32_t(h.sizeMask())));
            ASSERT_LE(++steps, slots) << "chain loops";
            ++reached;
        }
    }
    EXPECT_EQ(occupied, h.size());
    EXPECT_EQ(occupied, reached) << "an entry is on no chain";
}

}  // namespace

TEST(Hash, SlotCountForARequestedCapacity) {
    struct Case {
        int request;
        int slots;
    };
    const Case cases[] = {{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 16}, {17, 32}, {1000, 1024}};
    for (const Case& c : cases) {
        hash<int, int> h;
        h.set_raw_capacity(c.request);
        EXPECT_EQ(c.slots, h.sizeMask() + 1) << c.request;
    }
    hash<int, int> h;
    h.add(1, 1);
    h.set_raw_capacity(0);
    EXPECT_EQ(-1, h.sizeMask());
    EXPECT_EQ(0, h.size());
}

TEST(Hash, FirstAddMakesEightSlotsAndTheSeventhEntryDoublesFirst) {
    hash<int, int> h;
    h.add(0, 0);
    EXPECT_EQ(8, h.sizeMask() + 1);
    for (int i = 1; i < 6; ++i) h.add(i, i);
    EXPECT_EQ(8, h.sizeMask() + 1);  // 6 entries
    h.add(6, 6);                     // 6 * 3 > 8 * 2
    EXPECT_EQ(16, h.sizeMask() + 1);
    EXPECT_EQ(7, h.size());
}

TEST(Hash, HandDerivedSlotOrder) {
    hash<int, int, IdentityHash> h;
    // 1 -> slot 1. 9 collides with the head 1: 9 takes slot 1, 1 moves to slot 2.
    // 17 collides with the head 9: 17 takes slot 1, 9 moves to slot 3.
    // 2's natural slot 2 holds 1 of chain 1: 1 moves to slot 4, 2 starts chain 2.
    // 3's natural slot 3 holds 9 of chain 1: 9 moves to slot 5, 3 starts chain 3.
    for (int key : {1, 9, 17, 2, 3}) h.add(key, key * 10);
    EXPECT_EQ((std::vector<int>{17, 2, 3, 1, 9}), keysInSlotOrder(h));
    EXPECT_EQ(5, h.find_index(9));
    EXPECT_EQ(4, h.find_index(1));
    EXPECT_EQ(17, h.entry_at(1).first);
    EXPECT_EQ(5, h.entry_at(1).next);
    EXPECT_EQ(4, h.entry_at(5).next);
    EXPECT_EQ(-1, h.find_index(25));  // walks chain 1, not there
    EXPECT_EQ(-1, h.find_index(4));   // slot 4 holds an entry of chain 1: no walk
    expectChainsConsistent(h);

    // Erasing a head with a successor pulls the successor in; erasing further down the
    // chain relinks its predecessor.
    h.erase(h.find(17));
    EXPECT_EQ((std::vector<int>{9, 2, 3, 1}), keysInSlotOrder(h));
    EXPECT_EQ(90, h[9]);
    h.erase(h.find(1));
    EXPECT_EQ((std::vector<int>{9, 2, 3}), keysInSlotOrder(h));
    EXPECT_EQ(-1, h.entry_at(1).next);
    expectChainsConsistent(h);
}

TEST(Hash, OrderFollowsHashValuesNotInsertion) {
    // "a" hashes to slot 4 of 8, "b" to slot 7: "a" comes first whatever the order of adds.
    stringi_hash<int> members;
    members.add(StringI("b"), 1);
    members.add(StringI("a"), 2);
    std::vector<std::string> order;
    for (auto it = members.begin(); it != members.end(); ++it) order.push_back(it->first.c_str());
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), order);
    EXPECT_EQ(4, members.find_index(StringI("A")));
}

TEST(Hash, LookupsAndDefaults) {
    string_hash<String> h;
    EXPECT_STREQ("", h[String("missing")].c_str());
    EXPECT_EQ(1, h.size());
    h[String("key")] = "value";
    String out;
    EXPECT_TRUE(h.get(String("key"), &out));
    EXPECT_STREQ("value", out.c_str());
    EXPECT_TRUE(h.get(String("key"), nullptr));
    EXPECT_FALSE(h.get(String("KEY"), &out));  // String keys are case-sensitive

    stringi_hash<int> hi;
    hi.add(StringI("Name"), 3);
    int value = 0;
    EXPECT_TRUE(hi.get(StringI("NAME"), &value));
    EXPECT_EQ(3, value);

    hash<int, int> a;
    hash<int, int> other;
    other.add(1, 1);
    a.add(1, 1);
    a.erase(other.begin());  // an iterator of another table is ignored
    EXPECT_EQ(1, a.size());
}

TEST(Hash, AssignmentAndNestedTables) {
    CountingAllocator counter;
    {
        hash<int, string_hash<int>> outer;
        outer[1][String("x")] = 10;
        outer[2][String("a key long enough for the heap")] = 20;
        hash<int, string_hash<int>> copy;
        copy = outer;
        EXPECT_EQ(2, copy.size());
        EXPECT_EQ(20, copy[2][String("a key long enough for the heap")]);
        copy[1][String("x")] = 11;
        EXPECT_EQ(10, outer[1][String("x")]);
    }
    EXPECT_EQ(0, counter.live());
}

TEST(Hash, RandomisedAgainstStdMap) {
    std::mt19937 random(12345);
    hash<int, int, CollidingHash> h;
    std::map<int, int> model;
    for (int step = 0; step < 20000; ++step) {
        const int key = static_cast<int>(random() % 200);
        switch (random() % 4) {
        case 0:
        case 1:
            if (h.find_index(key) < 0) h.add(key, step);
            else h[key] = step;
            model[key] = step;
            break;
        case 2:
            h.erase(h.find(key));
            model.erase(key);
            break;
        default: {
            int value = -1;
            const bool found = h.get(key, &value);
            ASSERT_EQ(model.count(key) == 1, found) << key;
            if (found) ASSERT_EQ(model[key], value);
        }
        }
        ASSERT_EQ(static_cast<int>(model.size()), h.size());
        if (step % 500 == 0) expectChainsConsistent(h);
    }
    expectChainsConsistent(h);
    std::map<int, int> seen;
    for (auto it = h.begin(); it != h.end(); ++it) seen[it->first] = it->second;
    EXPECT_EQ(model, seen);
}
