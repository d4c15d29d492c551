#pragma once
// The player's allocation entry points. Every block the player takes or gives back goes
// through malloc_internal/free_internal/realloc_internal to the host hooks SwfAlloc and
// SwfFree, which take from and give back to the general heap.

#include <cstddef>
#include <new>

namespace swf {

// Passed with every allocation; carries no meaning (everybody passes 0).
enum MemHint { MemHint_None = 0 };

// The host hooks. SwfAlloc never returns null: an exhausted heap ends the process with a
// message instead of handing out a block that nobody tests.
void* SwfAlloc(unsigned size, MemHint hint);
void SwfFree(void* block);

// Replaceable back end of the hooks (tests count allocations with it). Any replacement
// must allocate from and free to one heap; passing null restores malloc/free.
typedef void* (*AllocFunction)(size_t size);
typedef void (*FreeFunction)(void* block);
void setAllocHooks(AllocFunction alloc, FreeFunction release);

// Not zeroed; never smaller than asked.
void* malloc_internal(size_t size, MemHint hint);
// The size is accepted for symmetry and ignored; null is a no-op.
void free_internal(void* block, size_t size);
// Always a new block: copies min(newSize, oldSize) bytes, frees the old block. Whatever is
// moved by it is relocated bitwise.
void* realloc_internal(void* block, size_t newSize, size_t oldSize, MemHint hint);

// For sizes that come from a movie: null, never the end of the process, when the block
// is too large or the heap cannot give it. The old block stays valid when the
// reallocation fails.
void* try_malloc_internal(size_t size);
void* try_realloc_internal(void* block, size_t newSize, size_t oldSize);

// Runs the destructor of a non-polymorphic object and frees its block.
template <class T>
void destruct(T* object) {
    if (!object) return;
    object->~T();
    free_internal(object, sizeof(T));
}

}  // namespace swf

// Player objects, pixel and sample arrays are created with these.
void* operator new(size_t size, swf::MemHint hint);
void* operator new[](size_t size, swf::MemHint hint);
// Only reached when a constructor throws during such a new-expression.
void operator delete(void* block, swf::MemHint hint) noexcept;
void operator delete[](void* block, swf::MemHint hint) noexcept;

// Gives a class new/delete that go through the player's allocator, so that a deleting
// destructor ends in SwfFree like dropRef does.
#define SWF_PLAYER_ALLOCATED                                                          \
    static void* operator new(size_t size) { return swf::malloc_internal(size, swf::MemHint_None); } \
    static void* operator new(size_t size, swf::MemHint hint) { return swf::malloc_internal(size, hint); } \
    static void operator delete(void* block) { swf::free_internal(block, 0); }        \
    static void operator delete(void* block, swf::MemHint) { swf::free_internal(block, 0); } \
    static void* operator new(size_t, void* where) { return where; }                  \
    static void operator delete(void*, void*) {}
