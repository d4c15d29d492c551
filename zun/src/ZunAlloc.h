#pragma once
// The one pair of allocation entry points of the audio engine. Every engine object, the
// containers (through SAllocator) and the Ogg Vorbis decoder allocate here; the hint and
// source-position arguments exist for callers that want to annotate, and are not used.

#include <cstddef>

namespace zun {

enum ZunMemHint : int {
    ZUN_MEM_DEFAULT = 0,
    ZUN_MEM_TEMPORARY = 1,
    ZUN_MEM_PERSISTENT = 2,
};

void* ZunAlloc(size_t size);
void* ZunAlloc(size_t size, ZunMemHint hint);
void* ZunAlloc(size_t size, const char* file, const char* function, int line);
void* ZunAlloc(size_t size, ZunMemHint hint, const char* file, const char* function, int line);
void ZunFree(void* pointer);

// Replaceable back end of the entry points (tests measure the engine's allocations with
// it). A replacement must take from and give back to the heap malloc and free use, since
// blocks may cross the change; passing null restores malloc and free.
using ZunAllocFunction = void* (*)(size_t size);
using ZunFreeFunction = void (*)(void* pointer);
void SetZunAllocHooks(ZunAllocFunction alloc, ZunFreeFunction release);

// Base of engine objects: plain `new` and `delete` go through ZunAlloc and ZunFree, and a
// failed allocation yields null instead of throwing (the engine never throws).
struct ZunAllocated {
    static void* operator new(size_t size) noexcept { return ZunAlloc(size); }
    static void* operator new[](size_t size) noexcept { return ZunAlloc(size); }
    static void operator delete(void* pointer) noexcept { ZunFree(pointer); }
    static void operator delete[](void* pointer) noexcept { ZunFree(pointer); }
};

}  // namespace zun

// The plain-function form, for C libraries that take allocation callbacks.
extern "C" {
void* ZunAlloc_c(size_t size, const char* file, const char* function, int line);
void ZunFree_c(void* pointer);
}
