#pragma once
// Objects handed to the pool are released once when the pool is drained, after every frame.

#include <mutex>
#include <vector>

namespace engine {

class Ref;

class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();

    void addObject(Ref* object);
    // Releases every object added since the last drain (objects added while draining
    // wait for the next one).
    void clear();
    bool contains(Ref* object) const;
    size_t size() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Ref*> m_objects;
};

}  // namespace engine
