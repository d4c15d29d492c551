#pragma once
// Fixed-chunk object pools for the skeletal runtime's bones, slots, display bridges and
// display nodes: objects are built in slots of 300-object chunks, never one allocation
// each. Free slots form a list taken from the front and returned to the back, so a
// released slot is the last to be reused; chunks are freed only when the pool goes.
//
// A release is checked: a pointer that is not a live object of the pool (released
// already, or never taken from it) is refused with a log line and nothing is destroyed.
// Free slots are poisoned for AddressSanitizer, so a use after release is reported.
//
// One instance per type lives for the whole process (shardeInstance); GL thread only.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GC_POOL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define GC_POOL_ASAN 1
#endif
#ifdef GC_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace objectpool {
// The log line of a refused release.
void reportBadRelease(const void* object);
}  // namespace objectpool

template <class T>
class CObjectPool {
public:
    static constexpr unsigned kChunkSize = 300;

    // The process-wide pool of T.
    static CObjectPool& shardeInstance() {
        static CObjectPool pool;
        return pool;
    }

    CObjectPool() { addChunk(); }
    ~CObjectPool() { clear(); }
    CObjectPool(const CObjectPool&) = delete;
    CObjectPool& operator=(const CObjectPool&) = delete;

    // A T built from args in the first free slot (a new chunk when none is free).
    template <class... Args>
    T* acquireObject(Args&&... args) {
        if (m_freeHead == kNone) addChunk();
        uint32_t index = m_freeHead;
        m_freeHead = m_next[index];
        if (m_freeHead == kNone) m_freeTail = kNone;
        --m_freeCount;
        void* slot = slotAt(index);
        unpoison(slot);
        T* object;
        try {
            object = new (slot) T(std::forward<Args>(args)...);
        } catch (...) {
            poison(slot);
            m_next[index] = m_freeHead;
            m_freeHead = index;
            if (m_freeTail == kNone) m_freeTail = index;
            ++m_freeCount;
            throw;
        }
        m_live[index] = true;
        return object;
    }

    // Destroys a live object and puts its slot at the end of the free list. False (with a
    // log line, nothing destroyed) when object is not a live object of this pool.
    bool releaseObject(T* object) {
        uint32_t index = indexOf(object);
        if (index == kNone || !m_live[index]) {
            objectpool::reportBadRelease(object);
            return false;
        }
        m_live[index] = false;
        object->~T();
        poison(object);
        append(index);
        return true;
    }

    // True for an object taken from this pool and not released since (the address alone
    // is looked at, never the object).
    bool isLive(const void* object) const {
        uint32_t index = indexOf(object);
        return index != kNone && m_live[index];
    }

    size_t chunkCount() const { return m_chunks.size(); }
    size_t freeCount() const { return m_freeCount; }
    size_t liveCount() const { return m_chunks.size() * kChunkSize - m_freeCount; }

    // Drops the free list and frees every chunk (objects still live are not destroyed).
    void clear() {
        for (void* chunk : m_chunks) {
            unpoisonRange(chunk, kChunkSize * sizeof(T));
            std::free(chunk);
        }
        m_chunks.clear();
        m_next.clear();
        m_live.clear();
        m_freeHead = m_freeTail = kNone;
        m_freeCount = 0;
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;

    void addChunk() {
        void* chunk = std::malloc(kChunkSize * sizeof(T));
        if (!chunk) throw std::bad_alloc();
        uint32_t first = static_cast<uint32_t>(m_chunks.size() * kChunkSize);
        m_chunks.push_back(chunk);
        m_next.resize(first + kChunkSize, kNone);
        m_live.resize(first + kChunkSize, false);
        poisonRange(chunk, kChunkSize * sizeof(T));
        for (uint32_t i = 0; i < kChunkSize; ++i) append(first + i);
    }

    void append(uint32_t index) {
        m_next[index] = kNone;
        if (m_freeTail == kNone)
            m_freeHead = index;
        else
            m_next[m_freeTail] = index;
        m_freeTail = index;
        ++m_freeCount;
    }

    void* slotAt(uint32_t index) const {
        return static_cast<unsigned char*>(m_chunks[index / kChunkSize]) + (index % kChunkSize) * sizeof(T);
    }

    uint32_t indexOf(const void* object) const {
        auto address = reinterpret_cast<uintptr_t>(object);
        for (size_t c = 0; c < m_chunks.size(); ++c) {
            auto base = reinterpret_cast<uintptr_t>(m_chunks[c]);
            if (address < base || address >= base + kChunkSize * sizeof(T)) continue;
            uintptr_t offset = address - base;
            if (offset % sizeof(T) != 0) return kNone;
            return static_cast<uint32_t>(c * kChunkSize + offset / sizeof(T));
        }
        return kNone;
    }

    static void poison(void* slot) { poisonRange(slot, sizeof(T)); }
    static void unpoison(void* slot) { unpoisonRange(slot, sizeof(T)); }
    static void poisonRange(void* p, size_t n) {
#ifdef GC_POOL_ASAN
        ASAN_POISON_MEMORY_REGION(p, n);
#else
        (void)p;
        (void)n;
#endif
    }
    static void unpoisonRange(void* p, size_t n) {
#ifdef GC_POOL_ASAN
        ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
        (void)p;
        (void)n;
#endif
    }

    std::vector<void*> m_chunks;
    std::vector<uint32_t> m_next;  // free-list links, by slot index
    std::vector<bool> m_live;
    uint32_t m_freeHead = kNone;
    uint32_t m_freeTail = kNone;
    size_t m_freeCount = 0;
};
