/*
 * Collects object pointers under a mutex and, on clear, releases each once for every time it was
 * added.
 */
#include "platform/engine/AutoreleasePool.h"

#include <algorithm>

#include "platform/engine/Ref.h"

namespace engine {

AutoreleasePool* AutoreleasePool::getInstance() {
    static AutoreleasePool* pool = new AutoreleasePool;
    return pool;
}

void AutoreleasePool::addObject(Ref* object) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_objects.push_back(object);
}

void AutoreleasePool::clear() {
    // The list is swapped out so that releasing happens without the lock; a destructor that adds
    // to the pool would otherwise block on the mutex its own thread holds.
    std::vector<Ref*> objects;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        objects.swap(m_objects);
    }
    for (Ref* object : objects) object->release();
}

bool AutoreleasePool::contains(Ref* object) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

size_t AutoreleasePool::size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_objects.size();
}

}  // namespace engine
