#pragma once
// Installs allocation hooks that count the player's allocations (and remember the size of
// the last one) for as long as it lives. Blocks still come from malloc and go to free.

#include <cstdlib>

#include "swf/core/Memory.h"

namespace swftest {

class CountingAllocator {
public:
    CountingAllocator() {
        s_allocations = 0;
        s_frees = 0;
        s_lastSize = 0;
        swf::setAllocHooks(&CountingAllocator::allocate, &CountingAllocator::release);
    }
    ~CountingAllocator() { swf::setAllocHooks(nullptr, nullptr); }
    CountingAllocator(const CountingAllocator&) = delete;
    CountingAllocator& operator=(const CountingAllocator&) = delete;

    int allocations() const { return s_allocations; }
    int frees() const { return s_frees; }
    int live() const { return s_allocations - s_frees; }
    size_t lastSize() const { return s_lastSize; }

private:
    static void* allocate(size_t size) {
        ++s_allocations;
        s_lastSize = size;
        return std::malloc(size);
    }
    static void release(void* block) {
        if (block) ++s_frees;
        std::free(block);
    }

    static inline int s_allocations = 0;
    static inline int s_frees = 0;
    static inline size_t s_lastSize = 0;
};

}  // namespace swftest
