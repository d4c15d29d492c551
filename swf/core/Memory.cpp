/*
 * Routes allocations through a replaceable pair of hooks, with malloc and free behind them when
 * none are set. The plain entry points and the player's operator new end the process when memory
 * runs out, while the try_ functions return null. Both kinds draw on the same back end, so a block
 * from either can go back through free_internal.
 */
#include "swf/core/Memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace swf {

namespace {

AllocFunction g_alloc = nullptr;
FreeFunction g_free = nullptr;

}  // namespace

void setAllocHooks(AllocFunction alloc, FreeFunction release) {
    g_alloc = alloc;
    g_free = release;
}

void* SwfAlloc(unsigned size, MemHint) {
    void* block = g_alloc ? g_alloc(size) : std::malloc(size);
    // malloc(0) may return null without having failed, so only a non-zero request aborts.
    if (!block && size > 0) {
        std::fprintf(stderr, "swf: out of memory allocating %u bytes\n", size);
        std::abort();
    }
    return block;
}

void SwfFree(void* block) {
    if (g_free)
        g_free(block);
    else
        std::free(block);
}

void* malloc_internal(size_t size, MemHint) {
    // SwfAlloc takes an unsigned, so a larger size would wrap: 0x100000001 would become a 1-byte
    // block.
    if (size > 0xFFFFFFFFu) {
        std::fprintf(stderr, "swf: allocation of %zu bytes is too large\n", size);
        std::abort();
    }
    return SwfAlloc(static_cast<unsigned>(size), MemHint_None);
}

void free_internal(void* block, size_t) { SwfFree(block); }

void* try_malloc_internal(size_t size) {
    if (size > 0xFFFFFFFFu) return nullptr;
    return g_alloc ? g_alloc(size) : std::malloc(size);
}

void* try_realloc_internal(void* block, size_t newSize, size_t oldSize) {
    void* fresh = try_malloc_internal(newSize);
    if (!fresh) return nullptr;
    // A null block makes this a plain allocation, and oldSize is then ignored.
    if (block) {
        size_t keep = newSize < oldSize ? newSize : oldSize;
        if (keep > 0) std::memcpy(fresh, block, keep);
        free_internal(block, oldSize);
    }
    return fresh;
}

void* realloc_internal(void* block, size_t newSize, size_t oldSize, MemHint hint) {
    void* fresh = malloc_internal(newSize, hint);
    if (block) {
        size_t keep = newSize < oldSize ? newSize : oldSize;
        if (keep > 0) std::memcpy(fresh, block, keep);
        free_internal(block, oldSize);
    }
    return fresh;
}

}  // namespace swf

void* operator new(size_t size, swf::MemHint hint) { return swf::malloc_internal(size, hint); }
void* operator new[](size_t size, swf::MemHint hint) { return swf::malloc_internal(size, hint); }
void operator delete(void* block, swf::MemHint) noexcept { swf::free_internal(block, 0); }
void operator delete[](void* block, swf::MemHint) noexcept { swf::free_internal(block, 0); }
