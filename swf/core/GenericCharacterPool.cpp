/*
 * Hands out slots from a free queue and builds each object in place; a released object is
 * destroyed but its memory stays in its chunk. Chunks are added when the queue runs dry and none
 * is given back, so the pool keeps its peak size.
 */
#include "swf/core/GenericCharacterPool.h"

#include "swf/core/GenericCharacter.h"

namespace swf {

GenericCharacterPool& GenericCharacterPool::instance() {
    static GenericCharacterPool* s_pool = new GenericCharacterPool();
    return *s_pool;
}

GenericCharacterPool::GenericCharacterPool() { allocateChunk(); }

void GenericCharacterPool::allocateChunk() {
    const size_t slot = sizeof(GenericCharacter);
    unsigned char* block = static_cast<unsigned char*>(malloc_internal(slot * kChunkSize, MemHint_None));
    m_chunks.push_back(block);
    // Slots are queued in address order, so a fresh chunk is used from its start upwards.
    for (int i = 0; i < kChunkSize; ++i) m_free.push(block + slot * size_t(i));
}

GenericCharacter* GenericCharacterPool::acquireObject(Player* player, CharacterDef* def, Character* parent, int id) {
    if (m_free.isEmpty()) allocateChunk();
    void* slot = m_free.front();
    m_free.pop();
    GenericCharacter* object = new (slot) GenericCharacter(player, def, parent, id);
    // Without this mark, dropRef would free an address inside a chunk instead of returning the
    // slot.
    object->setPooled(true);
    return object;
}

void GenericCharacterPool::releaseObject(GenericCharacter* object) {
    if (!object) return;
    object->~GenericCharacter();
    m_free.push(object);
}

bool GenericCharacterPool::owns(const void* address) const {
    const unsigned char* p = static_cast<const unsigned char*>(address);
    // The test covers a chunk's whole byte range, so an address in the middle of a slot or in a
    // free slot also counts as owned.
    const size_t span = sizeof(GenericCharacter) * kChunkSize;
    for (int i = 0; i < m_chunks.size(); ++i) {
        const unsigned char* block = static_cast<const unsigned char*>(m_chunks[i]);
        if (p >= block && p < block + span) return true;
    }
    return false;
}

}  // namespace swf
