#pragma once
// The process-wide pool of generic display objects: fixed-size slots allocated 1,000 at a
// time and recycled first in, first out, so placing a shape costs no allocation beyond the
// free list's node. The pool is made on first use and lives for the whole process, so an
// instance still referenced at exit never points into freed memory. No lock: the player's
// thread is the only user.

#include "swf/core/Array.h"
#include "swf/core/Queue.h"

namespace swf {

class Character;
class CharacterDef;
class GenericCharacter;
class Player;

class GenericCharacterPool {
public:
    static constexpr int kChunkSize = 1000;

    static GenericCharacterPool& instance();

    // A new instance in the oldest free slot (a chunk is added when none is free).
    GenericCharacter* acquireObject(Player* player, CharacterDef* def, Character* parent, int id);
    // Destroys the instance and queues its slot behind every free one.
    void releaseObject(GenericCharacter* object);

    int getChunkCount() const { return m_chunks.size(); }
    int getFreeCount() const { return m_free.size(); }
    // Whether the address is a slot of the pool.
    bool owns(const void* address) const;

private:
    GenericCharacterPool();
    GenericCharacterPool(const GenericCharacterPool&) = delete;
    GenericCharacterPool& operator=(const GenericCharacterPool&) = delete;

    void allocateChunk();

    queue<void*> m_free;
    array<void*> m_chunks;
};

}  // namespace swf
