/*
 * Routes the engine's allocation entry points through a replaceable pair of functions, malloc and
 * free by default. The overloads and the C wrapper drop their extra arguments. The pointers are
 * atomic, so a hook can be stored while another thread loads it.
 */
#include "zun/src/ZunAlloc.h"

#include <atomic>
#include <cstdlib>

namespace zun {

namespace {

std::atomic<ZunAllocFunction> s_alloc{&std::malloc};
std::atomic<ZunFreeFunction> s_free{&std::free};

void* Take(size_t size) { return s_alloc.load(std::memory_order_acquire)(size); }

}  // namespace

void SetZunAllocHooks(ZunAllocFunction alloc, ZunFreeFunction release) {
    // Null is replaced here, so Take and ZunFree can call the pointer unchecked.
    s_alloc.store(alloc ? alloc : &std::malloc, std::memory_order_release);
    s_free.store(release ? release : &std::free, std::memory_order_release);
}

void* ZunAlloc(size_t size) { return Take(size); }

void* ZunAlloc(size_t size, ZunMemHint) { return Take(size); }

void* ZunAlloc(size_t size, const char*, const char*, int) { return Take(size); }

void* ZunAlloc(size_t size, ZunMemHint, const char*, const char*, int) { return Take(size); }

void ZunFree(void* pointer) { s_free.load(std::memory_order_acquire)(pointer); }

}  // namespace zun

extern "C" void* ZunAlloc_c(size_t size, const char*, const char*, int) { return zun::ZunAlloc(size); }

extern "C" void ZunFree_c(void* pointer) { zun::ZunFree(pointer); }
