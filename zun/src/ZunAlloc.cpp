#include "zun/src/ZunAlloc.h"

#include <cstdlib>

namespace zun {

void* ZunAlloc(size_t size) { return std::malloc(size); }

void* ZunAlloc(size_t size, ZunMemHint) { return std::malloc(size); }

void* ZunAlloc(size_t size, const char*, const char*, int) { return std::malloc(size); }

void* ZunAlloc(size_t size, ZunMemHint, const char*, const char*, int) { return std::malloc(size); }

void ZunFree(void* pointer) { std::free(pointer); }

}  // namespace zun

extern "C" void* ZunAlloc_c(size_t size, const char*, const char*, int) { return std::malloc(size); }

extern "C" void ZunFree_c(void* pointer) { std::free(pointer); }
