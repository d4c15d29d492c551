#include "swf/vm/ObjectInfo.h"

#include "swf/vm/AbcDef.h"

namespace swf {

ObjectInfo::~ObjectInfo() = default;

void ObjectInfo::setBlock(abc_def* block) { m_block = block; }

int ObjectInfo::getSlotIndex(int index) const {
    int slot = -1;
    return m_slots.get(index, &slot) ? slot : -1;
}

void ObjectInfo::setSlotIndex(int index, int slot) { m_slots[index] = slot; }

int ObjectInfo::getMemberIndex(const String& name) const {
    int index = -1;
    return m_memberIndexes.get(name, &index) ? index : -1;
}

void ObjectInfo::setMemberIndex(const String& name, int index) { m_memberIndexes[name] = index; }

}  // namespace swf
