#pragma once
// Installs allocation hooks that count the player's allocations (and remember the size of
// the last one) and the bytes they hold, with the most held at once, for as long as it
// lives. Blocks still come from malloc and go to free.

#include <malloc.h>

#include <cstdlib>

#include "swf/core/Memory.h"

namespace swftest {

class CountingAllocator {
public:
    CountingAllocator() {
        s_allocations = 0;
        s_frees = 0;
        s_lastSize = 0;
        s_liveBytes = 0;
        s_peakBytes = 0;
        swf::setAllocHooks(&CountingAllocator::allocate, &CountingAllocator::release);
    }
    ~CountingAllocator() { swf::setAllocHooks(nullptr, nullptr); }
    CountingAllocator(const CountingAllocator&) = delete;
    CountingAllocator& operator=(const CountingAllocator&) = delete;

    int allocations() const { return s_allocations; }
    int frees() const { return s_frees; }
    int live() const { return s_allocations - s_frees; }
    size_t lastSize() const { return s_lastSize; }
    // Bytes the player took since the hooks went in, less what it gave back (blocks taken
    // before count when they are freed, so this can be negative), and the most of it at once.
    long long liveBytes() const { return s_liveBytes; }
    long long peakBytes() const { return s_peakBytes; }

private:
    static void* allocate(size_t size) {
        ++s_allocations;
        s_lastSize = size;
        void* block = std::malloc(size);
        if (block) {
            s_liveBytes += static_cast<long long>(malloc_usable_size(block));
            if (s_liveBytes > s_peakBytes) s_peakBytes = s_liveBytes;
        }
        return block;
    }
    static void release(void* block) {
        if (block) {
            ++s_frees;
            s_liveBytes -= static_cast<long long>(malloc_usable_size(block));
        }
        std::free(block);
    }

    static inline int s_allocations = 0;
    static inline int s_frees = 0;
    static inline size_t s_lastSize = 0;
    static inline long long s_liveBytes = 0;
    static inline long long s_peakBytes = 0;
};

}  // namespace swftest
