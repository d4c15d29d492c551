/*
 * Lets standard containers draw memory from ZunAlloc and give it back to ZunFree. A refused
 * request surfaces as std::bad_alloc, which code such as SequentialGroup::AddElement catches and
 * turns into a status.
 */
#pragma once
// Standard-library allocator over ZunAlloc/ZunFree, so the engine's maps, lists and strings
// allocate where the rest of the engine does.

#include <cstddef>
#include <list>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "zun/src/ZunAlloc.h"

namespace zun {

template <class T>
class SAllocator {
public:
    using value_type = T;

    SAllocator() noexcept = default;
    // Containers such as lists and maps allocate node types instead of T and convert the allocator
    // to match; with no state there is nothing to carry over.
    template <class U>
    SAllocator(const SAllocator<U>&) noexcept {}

    T* allocate(size_t count) {
        void* memory = ZunAlloc(count * sizeof(T));
        if (!memory) throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* pointer, size_t) noexcept { ZunFree(pointer); }

    // Equality promises that memory from one instance may be freed through another, which holds
    // because both functions go to the same global pair.
    template <class U>
    bool operator==(const SAllocator<U>&) const noexcept { return true; }
    template <class U>
    bool operator!=(const SAllocator<U>&) const noexcept { return false; }
};

using ZunString = std::basic_string<char, std::char_traits<char>, SAllocator<char>>;

template <class T>
using ZunList = std::list<T, SAllocator<T>>;

template <class T>
using ZunVector = std::vector<T, SAllocator<T>>;

template <class K, class V, class Less = std::less<K>>
using ZunMap = std::map<K, V, Less, SAllocator<std::pair<const K, V>>>;

}  // namespace zun
