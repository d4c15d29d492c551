#pragma once
// Id-keyed container of engine objects, iterated in ascending id order, with the counter
// that hands out the ids of its kind (starting at 1, never reused). The container owns
// its objects but does not lock: its owner's access controller does.

#include <cstdint>

#include "zun/src/Handlable.h"
#include "zun/src/SAllocator.h"

namespace zun {

class HandlableContainer {
public:
    using Map = ZunMap<int64_t, Handlable*>;
    using iterator = Map::iterator;

    HandlableContainer() = default;
    ~HandlableContainer();
    HandlableContainer(const HandlableContainer&) = delete;
    HandlableContainer& operator=(const HandlableContainer&) = delete;

    // Inserts or overwrites the entry of the object's id; null is ignored.
    void Add(Handlable* object);
    Handlable* Find(int64_t id) const;
    // Removes the entry and hands the object back, or null.
    Handlable* Detach(int64_t id);
    // Removes the entry and destroys the object.
    void Erase(int64_t id);
    // Adds every object of the other container; its owner empties it afterwards.
    void Merge(const HandlableContainer& other);
    // Forgets every entry without destroying the objects (after a Merge elsewhere).
    void Forget() { m_objects.clear(); }
    // Destroys every object.
    void Clear();

    iterator begin() { return m_objects.begin(); }
    iterator end() { return m_objects.end(); }
    size_t Size() const { return m_objects.size(); }
    bool Empty() const { return m_objects.empty(); }

    // The next id of this kind.
    int64_t GetFreeHandleId();

private:
    Map m_objects;
    uint64_t m_nextId = 1;
};

}  // namespace zun
