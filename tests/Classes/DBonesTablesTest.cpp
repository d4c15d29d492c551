// Name keys, the name-keyed hash table and the object pools of the skeletal runtime.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Classes/DBonesHash.h"
#include "Classes/ObjectPool.h"
#include "Classes/StringFindKey.h"
#include "platform/dbones/Bone.h"
#include "platform/dbones/BytesType.h"
#include "tests/Classes/LogRecorder.h"

namespace {

// Each hash has its own seed and multiplier, and h1 adds the byte where the other two xor it. For
// "a", h0 is 5381 * 13 = 69953 xor 97 = 69920, and h1 is 5382 * 31 + 97 = 166939. The arithmetic
// is unsigned and wraps at 32 bits. Binary data stores these hashes in place of names, so a change
// here would make existing files unreadable by name.
TEST(StringFindKey, HashesEachByteIntoThreeHashes) {
    struct Case {
        const char* text;
        uint32_t h0, h1, h2;
        uint8_t nonEmpty;
    };
    const Case cases[] = {
        {"", 5381, 5382, 5383, 0},
        {"a", (5381u * 13u) ^ 97u, 5382u * 31u + 97u, (5383u * 131u) ^ 97u, 1},
        {"ab", (((5381u * 13u) ^ 97u) * 13u) ^ 98u, (5382u * 31u + 97u) * 31u + 98u,
         (((5383u * 131u) ^ 97u) * 131u) ^ 98u, 1},
        // Bytes above 127 count unsigned.
        {"\xff", (5381u * 13u) ^ 255u, 5382u * 31u + 255u, (5383u * 131u) ^ 255u, 1},
    };
    for (const Case& c : cases) {
        StringFindKey key(c.text);
        EXPECT_EQ(key.h0, c.h0) << c.text;
        EXPECT_EQ(key.h1, c.h1) << c.text;
        EXPECT_EQ(key.h2, c.h2) << c.text;
        EXPECT_EQ(key.nonEmpty, c.nonEmpty) << c.text;
    }
    // The empty name keeps the three seeds unchanged and differs from a name with characters in
    // nonEmpty.
    EXPECT_EQ(StringFindKey(""), dbones::BytesType::BLANK_KEY);
    EXPECT_EQ(StringFindKey(std::string("a")), StringFindKey("a"));
    EXPECT_NE(StringFindKey("a"), StringFindKey("b"));
    // A key read from binary data always counts as a name with characters.
    EXPECT_NE(StringFindKey::fromHashes(5381, 5382, 5383), dbones::BytesType::BLANK_KEY);
}

// Sends every key to a handful of home slots, and some to the hash -1.
struct CollidingHash {
    // The test for 5 comes first: 10 gives -1 although 10 % 3 is 1. Of the keys 0 to 199, 40 get
    // -1 and the other 160 share the hashes 0, 1 and 2, which makes long chains certain.
    size_t operator()(int key) const { return key % 5 == 0 ? static_cast<size_t>(-1) : static_cast<size_t>(key % 3); }
};
struct CollidingStringHash {
    // Keys are 1 to 12 characters long, so they all fall on four hashes, and keys of equal length
    // but different letters always collide.
    size_t operator()(const std::string& key) const { return key.size() % 4; }
};

TEST(DBonesHash, MatchesAStandardMapThroughGrowthAndErasure) {
    // A fixed seed gives the same sequence on every run, so the step number in a failure message
    // can be reached again.
    std::mt19937 random(27);
    dbones::Hash<int, int, CollidingHash> table;
    std::unordered_map<int, int> model;
    for (int step = 0; step < 20000; ++step) {
        int key = static_cast<int>(random() % 200);
        // Half of the steps set a key, a quarter erase and a quarter look up. With only 200 keys,
        // many sets overwrite an entry and many erasures miss, and both must agree with the model.
        switch (random() % 4) {
            case 0:
            case 1:
                table.set(key, step);
                model[key] = step;
                break;
            case 2:
                EXPECT_EQ(table.erase(key), model.erase(key) == 1) << "step " << step;
                break;
            default: {
                const int* found = table.find(key);
                auto it = model.find(key);
                ASSERT_EQ(found != nullptr, it != model.end()) << "step " << step;
                if (found) EXPECT_EQ(*found, it->second);
            }
        }
        // Checked after every step, and with ASSERT, so the run stops at the first operation that
        // breaks the table and not at some later lookup.
        ASSERT_EQ(table.size(), static_cast<int>(model.size()));
        // Capacity is a power of two, at least 8 and at least twice the entries.
        int capacity = table.capacity();
        // A power of two has a single bit set, which subtracting 1 clears: 16 & 15 is 0, while 24
        // & 23 is 16.
        ASSERT_EQ(capacity & (capacity - 1), 0);
        ASSERT_GE(capacity, 8);
        ASSERT_GE(capacity, 2 * table.size());
    }
    size_t visited = 0;
    table.forEach([&](const int& key, int& value) {
        ++visited;
        // A key that the model does not have makes at() throw. The count below shows entries that
        // were skipped or visited twice.
        EXPECT_EQ(model.at(key), value);
    });
    EXPECT_EQ(visited, model.size());
}

TEST(DBonesHash, KeepsNonTrivialKeysAndValuesThroughMovesAndChurn) {
    std::mt19937 random(5);
    dbones::Hash<std::string, std::string, CollidingStringHash> table;
    std::unordered_map<std::string, std::string> model;
    for (int step = 0; step < 5000; ++step) {
        std::string key(1 + random() % 12, static_cast<char>('a' + random() % 3));
        if (random() % 3 == 0) {
            table.erase(key);
            model.erase(key);
        } else {
            // At more than 40 characters the value does not fit the usual small-string buffer and
            // owns heap memory. An entry that is moved wrongly or destroyed twice then shows up as
            // a memory error and not only as a wrong text.
            std::string value = "value " + std::to_string(step) + std::string(40, 'x');
            table.set(key, value);
            model[key] = value;
        }
    }
    ASSERT_EQ(table.size(), static_cast<int>(model.size()));
    for (const auto& entry : model) {
        const std::string* found = table.find(entry.first);
        ASSERT_NE(found, nullptr) << entry.first;
        EXPECT_EQ(*found, entry.second);
    }
}

// Heads erased while their chains went on leave marks; once the chains are gone the marks
// go too, so a full round of such churn still leaves room for a colliding add.
TEST(DBonesHash, ErasedHeadsDoNotUseUpTheFreeSlots) {
    struct Identity {
        size_t operator()(int key) const { return static_cast<size_t>(key); }
    };
    dbones::Hash<int, int, Identity> table;
    // The size is fixed first so that home and home + 16 share one slot. No step holds more than
    // two entries at once, so the table has no reason to grow.
    table.resize(16);
    for (int home = 0; home < 16; ++home) {
        // Two keys of one home: erase the head, then the member that moved on.
        table.set(home, 1);
        table.set(home + 16, 2);
        ASSERT_TRUE(table.erase(home + 16));
        ASSERT_TRUE(table.erase(home));
    }
    // Growing would rebuild the table and drop the marks by itself. The unchanged capacity shows
    // that they went away without it.
    ASSERT_EQ(table.capacity(), 16);
    ASSERT_EQ(table.size(), 0);
    // The keys 3, 19, 35 up to 99 all have slot 3 as their home. Seven entries need a capacity of
    // 14 at most, so they must find room in the existing 16 slots.
    for (int i = 0; i < 7; ++i) table.set(3 + 16 * i, i);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(*table.find(3 + 16 * i), i);
}

TEST(DBonesHash, BulkSizingAndStoredMinusOne) {
    dbones::Hash<StringFindKey, int, StringFindHashFunctor> names;
    // One and a half times the expected number is rounded up to a power of two. The 100 entries
    // need at least 200 slots, so 256 holds them without growing on the way.
    names.reserveForBulk(100);  // 150 gives 256
    EXPECT_EQ(names.capacity(), 256);
    for (int i = 0; i < 100; ++i) names.add(StringFindKey(("bone" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(names.capacity(), 256);
    EXPECT_EQ(*names.find(StringFindKey("bone42")), 42);
    EXPECT_EQ(names.find(StringFindKey("bone100")), nullptr);

    struct MinusOne {
        size_t operator()(int) const { return static_cast<size_t>(-1); }
    };
    // With the hash -1 for every key, all entries form one chain and only comparing the keys tells
    // them apart. Erasing every second one must not cut off those behind it.
    dbones::Hash<int, int, MinusOne> all;
    for (int i = 0; i < 20; ++i) all.set(i, i * 2);
    for (int i = 0; i < 20; i += 2) EXPECT_TRUE(all.erase(i));
    for (int i = 0; i < 20; ++i) {
        const int* v = all.find(i);
        EXPECT_EQ(v != nullptr, i % 2 == 1) << i;
    }
}

// Counts constructions against destructions, which shows that the pool runs the constructor on
// acquiring and the destructor on releasing. The count is shared by the tests, so each must bring
// it back to 0 for the next one's numbers to hold.
struct Probe {
    explicit Probe(int v) : value(v) { ++alive; }
    ~Probe() { --alive; }
    int value;
    char padding[20];
    static int alive;
};
int Probe::alive = 0;

TEST(CObjectPool, SecondChunkAtThe301stObjectAndReleasedSlotsGoLast) {
    CObjectPool<Probe> pool;
    // A new pool already owns one chunk of 300 slots, before the first object is asked for.
    EXPECT_EQ(pool.chunkCount(), 1u);
    std::vector<Probe*> objects;
    for (int i = 0; i < 300; ++i) objects.push_back(pool.acquireObject(i));
    EXPECT_EQ(pool.chunkCount(), 1u);
    EXPECT_EQ(pool.freeCount(), 0u);
    // Slots are handed out in address order.
    for (int i = 1; i < 300; ++i) EXPECT_EQ(objects[i], objects[i - 1] + 1);

    Probe* first = objects[0];
    Probe* extra = pool.acquireObject(300);
    EXPECT_EQ(pool.chunkCount(), 2u);
    // The 301st object opens a second chunk of 300 and takes one slot of it, leaving 299.
    EXPECT_EQ(pool.freeCount(), 299u);
    EXPECT_EQ(extra->value, 300);

    // The released slot goes behind the 299 free ones of the second chunk.
    EXPECT_TRUE(pool.releaseObject(first));
    EXPECT_EQ(Probe::alive, 300);
    std::vector<Probe*> more;
    // These 299 calls use up the second chunk. Only then does the released slot come round again,
    // so an address is not reused while others are waiting ahead of it.
    for (int i = 0; i < 299; ++i) {
        more.push_back(pool.acquireObject(i));
        EXPECT_NE(more.back(), first);
    }
    Probe* reused = pool.acquireObject(7);
    EXPECT_EQ(reused, first);
    EXPECT_EQ(reused->value, 7);
    EXPECT_EQ(pool.chunkCount(), 2u);

    // Starts at 1 because the slot of objects[0] was released above and now belongs to reused.
    // Releasing it here as well would make the later release of reused a double one.
    for (size_t i = 1; i < objects.size(); ++i) pool.releaseObject(objects[i]);
    for (Probe* p : more) pool.releaseObject(p);
    pool.releaseObject(extra);
    pool.releaseObject(reused);
    EXPECT_EQ(Probe::alive, 0);
    EXPECT_EQ(pool.liveCount(), 0u);
}

TEST(CObjectPool, RefusesDoubleAndForeignReleases) {
    LogRecorder log;
    CObjectPool<Probe> pool;
    Probe* p = pool.acquireObject(1);
    Probe outside(2);
    EXPECT_TRUE(pool.releaseObject(p));
    EXPECT_FALSE(pool.releaseObject(p));
    EXPECT_FALSE(pool.releaseObject(&outside));
    // An address inside the chunk but one byte off a slot's start must be refused too, so checking
    // against the chunk's bounds is not enough.
    EXPECT_FALSE(pool.releaseObject(reinterpret_cast<Probe*>(reinterpret_cast<char*>(p) + 1)));
    EXPECT_EQ(Probe::alive, 1);  // only the one on the stack
    EXPECT_TRUE(log.containsPrefix("CObjectPool: "));
    // One acquired slot came back once. Had the second release been accepted, the same slot would
    // be in the free list twice and could be handed to two owners.
    EXPECT_EQ(pool.freeCount(), 300u);
}

TEST(CObjectPool, BonesReturnWhenTheirCountReachesZero) {
    LogRecorder log;
    CObjectPool<dbones::Bone>& pool = CObjectPool<dbones::Bone>::shardeInstance();
    // This pool is shared by the whole process and other tests may have left bones in it, so the
    // counts are compared with the starting value and not with 0.
    size_t live = pool.liveCount();
    dbones::Bone* bone = dbones::Bone::create();
    EXPECT_EQ(pool.liveCount(), live + 1);
    bone->retain();
    bone->release();
    // create() hands the bone over with a count of 1 and retain makes it 2. The first release
    // leaves 1, so the bone must still be live, and the next one returns it to the pool.
    EXPECT_TRUE(pool.isLive(bone));
    bone->release();
    EXPECT_FALSE(pool.isLive(bone));
    EXPECT_EQ(pool.liveCount(), live);
    bone->release();  // a second release of a bone already back is refused
    EXPECT_EQ(pool.liveCount(), live);
    EXPECT_TRUE(log.containsPrefix("CObjectPool: "));
}

}  // namespace
