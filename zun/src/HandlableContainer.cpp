/*
 * Keeps raw pointers in a map by id and deletes them in Erase and Clear. Detach passes ownership
 * to the caller instead. The id counter is separate from the map, so emptying the container does
 * not restart it.
 */
#include "zun/src/HandlableContainer.h"

namespace zun {

HandlableContainer::~HandlableContainer() { Clear(); }

void HandlableContainer::Add(Handlable* object) {
    if (!object) return;
    m_objects[object->GetId()] = object;
}

Handlable* HandlableContainer::Find(int64_t id) const {
    auto it = m_objects.find(id);
    return it == m_objects.end() ? nullptr : it->second;
}

Handlable* HandlableContainer::Detach(int64_t id) {
    auto it = m_objects.find(id);
    if (it == m_objects.end()) return nullptr;
    Handlable* object = it->second;
    m_objects.erase(it);
    return object;
}

// An unknown id is harmless, as deleting null does nothing.
void HandlableContainer::Erase(int64_t id) { delete Detach(id); }

void HandlableContainer::Merge(const HandlableContainer& other) {
    // Both containers hold the same pointers until the other one calls Forget; clearing it instead
    // would destroy the objects here too.
    for (const auto& entry : other.m_objects) Add(entry.second);
}

void HandlableContainer::Clear() {
    Map objects;
    // Swapped out first, so the container is already empty while the destructors run.
    objects.swap(m_objects);
    for (auto& entry : objects) delete entry.second;
}

int64_t HandlableContainer::GetFreeHandleId() {
    uint64_t id = m_nextId++;
    return static_cast<int64_t>(id);
}

}  // namespace zun
