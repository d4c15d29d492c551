// Allocation entry points and the reference-counting model.

#include <cstring>
#include <gtest/gtest.h>

#include "swf/core/Memory.h"
#include "swf/core/RefCounted.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/WeakPtr.h"
#include "tests/swf/core/CountingAllocator.h"

using namespace swf;
using swftest::CountingAllocator;

namespace {

// Checks block allocation, strong counting and weak proxies by watching two separate things.
// Tracked adds one to an int of the test when its destructor runs, while CountingAllocator counts
// the blocks allocated and still live. Comparing the two tells an object's destruction from the
// release of its memory, which matters for a weak proxy that stays after its object. The counter
// is created ahead of the allocations it has to see.
class Tracked : public RefCounted {
public:
    explicit Tracked(int* destroyed) : m_destroyed(destroyed) {}
    ~Tracked() override { ++*m_destroyed; }

private:
    // Not owned: the destructor writes through it, so the int must outlive the object. The tests
    // declare it before their smart pointers, which are destroyed first.
    int* m_destroyed;
};

}  // namespace

TEST(Memory, ReallocCopiesTheSmallerSizeAndAlwaysMoves) {
    CountingAllocator counter;
    char* block = static_cast<char*>(malloc_internal(8, MemHint_None));
    std::memcpy(block, "abcdefgh", 8);

    // The new size comes before the old one, and the caller has to know the old size. Shrinking 8
    // to 4 copies 4 bytes, and block must not be used afterwards.
    char* smaller = static_cast<char*>(realloc_internal(block, 4, 8, MemHint_None));
    EXPECT_EQ(0, std::memcmp(smaller, "abcd", 4));
    // Growing 4 to 16 copies the 4 old bytes; the other 12 have no promised content.
    char* larger = static_cast<char*>(realloc_internal(smaller, 16, 4, MemHint_None));
    EXPECT_EQ(0, std::memcmp(larger, "abcd", 4));
    free_internal(larger, 16);

    EXPECT_EQ(3, counter.allocations());  // every reallocation is a new block
    EXPECT_EQ(0, counter.live());
}

TEST(Memory, BothWaysOfGivingAnObjectBackEndInTheHooks) {
    CountingAllocator counter;
    int destroyed = 0;
    Tracked* dropped = new (MemHint_None) Tracked(&destroyed);
    // The count goes from 0 to 1 and back to 0, and reaching 0 by dropRef destroys the object. The
    // plain delete below does not touch the count.
    dropped->addRef();
    dropped->dropRef();
    Tracked* deleted = new Tracked(&destroyed);
    delete deleted;
    EXPECT_EQ(2, destroyed);
    EXPECT_EQ(2, counter.allocations());
    EXPECT_EQ(0, counter.live());
}

TEST(RefCounting, StrongPointerOwnsTheObject) {
    int destroyed = 0;
    Tracked* object = new Tracked(&destroyed);
    EXPECT_EQ(0, object->getRefCount());
    smart_ptr<Tracked> strong(object);
    EXPECT_EQ(1, object->getRefCount());

    // Releasing the old pointer before taking the new one would bring the count to 0 and destroy
    // the object being assigned.
    strong = object;  // the pointer it already holds
    EXPECT_EQ(1, object->getRefCount());
    {
        smart_ptr<Tracked> copy(strong);
        EXPECT_EQ(2, object->getRefCount());
    }
    EXPECT_EQ(1, object->getRefCount());
    // From here object dangles, so the test looks at the counter and not at the object.
    strong = nullptr;
    EXPECT_EQ(1, destroyed);
}

TEST(RefCounting, DroppingBelowZeroDestroysNothing) {
    int destroyed = 0;
    Tracked* object = new Tracked(&destroyed);
    // The object has no owner, so its count goes from 0 to -1. Only a drop that lands on 0
    // destroys, which leaves the delete below to free it.
    object->dropRef();
    EXPECT_EQ(0, destroyed);
    EXPECT_EQ(-1, object->getRefCount());
    delete object;
}

TEST(RefCounting, WeakPointersShareOneProxyThatOutlivesTheObject) {
    CountingAllocator counter;
    int destroyed = 0;
    smart_ptr<Tracked> strong(new Tracked(&destroyed));
    weak_ptr<Tracked> first(strong.get_ptr());
    weak_ptr<Tracked> second(strong.get_ptr());
    ASSERT_EQ(first.getProxy(), second.getProxy());
    // The object holds its own proxy too, so the proxy cannot be freed while the object lives.
    EXPECT_EQ(3, first.getProxy()->count);  // the object and two weak pointers
    EXPECT_EQ(strong.get_ptr(), first.get_ptr());

    const int liveBefore = counter.live();  // object and proxy
    strong = nullptr;
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(liveBefore - 1, counter.live());  // the proxy stays
    // getProxy does not release a hold but get_ptr does once the object is gone, so the count has
    // to be read before the pointers are.
    EXPECT_EQ(2, second.getProxy()->count);

    EXPECT_EQ(nullptr, first.get_ptr());  // the read releases first's hold
    EXPECT_EQ(nullptr, first.getProxy());
    EXPECT_EQ(1, second.getProxy()->count);
    // Comparing with null reads the pointer as well, so second gives up its hold and the count
    // falls from 1 to 0.
    EXPECT_TRUE(second == nullptr);
    EXPECT_EQ(0, counter.live());  // the last holder freed the proxy
}

TEST(RefCounting, WeakPointerFromNullAndCopies) {
    weak_ptr<Tracked> empty(nullptr);
    EXPECT_EQ(nullptr, empty.getProxy());
    EXPECT_EQ(nullptr, empty.get_ptr());

    int destroyed = 0;
    Tracked* object = new Tracked(&destroyed);
    smart_ptr<Tracked> strong(object);
    weak_ptr<Tracked> original(object);
    weak_ptr<Tracked> copy;
    copy = original;
    EXPECT_EQ(object, copy.get_ptr());
    // One hold each for the object, original and copy: assigning a weak pointer adds a hold on the
    // same proxy.
    EXPECT_EQ(3, object->getWeakProxy()->count);
    strong = nullptr;
    EXPECT_EQ(nullptr, copy.get_ptr());
    EXPECT_EQ(nullptr, original.get_ptr());
}

TEST(RefCounting, DetachedProxyMakesEarlierWeakPointersNull) {
    int destroyed = 0;
    smart_ptr<Tracked> strong(new Tracked(&destroyed));
    weak_ptr<Tracked> before(strong.get_ptr());
    // The object lives on but lets go of its proxy, so earlier weak pointers read null as if it
    // had died. A weak pointer made later gets a new proxy.
    strong->detachWeakProxy();
    EXPECT_EQ(nullptr, before.get_ptr());
    weak_ptr<Tracked> after(strong.get_ptr());
    EXPECT_EQ(strong.get_ptr(), after.get_ptr());
}
