#include "net/LiveStreams.h"

namespace {

// Streams are handed to scripts on the GL thread only; the lock keeps a misplaced call
// from another thread harmless.
std::mutex s_mutex;

std::unordered_map<const void*, LiveStreams::Owner>& registry() {
    static auto* streams = new std::unordered_map<const void*, LiveStreams::Owner>;
    return *streams;
}

}  // namespace

void LiveStreams::add(const NetStream* stream, Owner owner) {
    if (!stream) return;
    std::lock_guard<std::mutex> lock(s_mutex);
    registry()[stream] = owner;
}

void LiveStreams::remove(const NetStream* stream) {
    std::lock_guard<std::mutex> lock(s_mutex);
    registry().erase(stream);
}

bool LiveStreams::find(const void* pointer, Owner* owner) {
    std::lock_guard<std::mutex> lock(s_mutex);
    auto it = registry().find(pointer);
    if (it == registry().end()) return false;
    if (owner) *owner = it->second;
    return true;
}
