/*
 * Serves the engine's allocations from malloc and free and keeps their sizes under one lock. The
 * state is file-wide because the hooks are plain functions that receive no meter.
 */
#include "tests/zun/src/AllocationMeter.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "zun/src/ZunAlloc.h"

namespace zuntest {

namespace {

std::mutex s_mutex;
std::unordered_map<void*, size_t>* s_live = nullptr;
AllocationMeter::Figures s_figures;
size_t s_held = 0;

void* Take(size_t size) {
    void* block = std::malloc(size);
    std::lock_guard<std::mutex> lock(s_mutex);
    if (size > s_figures.largest) s_figures.largest = size;
    s_figures.requested += size;
    ++s_figures.blocks;
    if (block && s_live) {
        (*s_live)[block] = size;
        s_held += size;
        if (s_held > s_figures.peak) s_figures.peak = s_held;
    }
    return block;
}

void Give(void* block) {
    {
        // The entry is erased before the block is freed; otherwise another thread could be given
        // the same address and have its new entry erased.
        std::lock_guard<std::mutex> lock(s_mutex);
        if (s_live) {
            auto found = s_live->find(block);
            // Blocks taken before the meter began are not in the map, so freeing them cannot drive
            // s_held below zero.
            if (found != s_live->end()) {
                s_held -= found->second;
                s_live->erase(found);
            }
        }
    }
    std::free(block);
}

}  // namespace

AllocationMeter::AllocationMeter() {
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_live = new std::unordered_map<void*, size_t>();
        s_figures = Figures();
        s_held = 0;
    }
    zun::SetZunAllocHooks(&Take, &Give);
}

AllocationMeter::~AllocationMeter() {
    // The hooks go first, so new requests stop arriving before the map is deleted.
    zun::SetZunAllocHooks(nullptr, nullptr);
    std::lock_guard<std::mutex> lock(s_mutex);
    delete s_live;
    s_live = nullptr;
}

AllocationMeter::Figures AllocationMeter::Read() const {
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_figures;
}

}  // namespace zuntest
