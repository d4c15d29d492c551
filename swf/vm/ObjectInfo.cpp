/*
 * Reads the class, instance and script records and keeps the index maps that objects use to find
 * their slots. Each read method takes its own fields in stream order and then calls readTraits,
 * because the traits come last in the record. A bad index or count marks the cursor as failed,
 * which stops the loops and makes the read return false.
 */
#include "swf/vm/ObjectInfo.h"

#include "swf/vm/AbcCursor.h"
#include "swf/vm/AbcDef.h"

namespace swf {

ObjectInfo::~ObjectInfo() = default;

abc_def* ObjectInfo::getBlock() const { return m_block.get_ptr(); }

void ObjectInfo::setBlock(abc_def* block) { m_block = block; }

bool ObjectInfo::readTraits(AbcCursor& cursor, const abc_def& block) {
    // A trait takes at least a name and a kind byte.
    const int count = cursor.readCount(2, "a trait count past the end");
    for (int i = 0; i < count && !cursor.failed(); ++i) {
        smart_ptr<traits_info> trait = new traits_info();
        // A trait that fails is not stored, but those read before it remain, so after a false
        // result the list may be partial.
        if (!trait->read(cursor, block)) break;
        m_traits.push_back(trait);
    }
    return !cursor.failed();
}

// An index without an entry gives -1, the same answer as a stored -1; hasSlotIndex tells the two
// apart.
int ObjectInfo::getSlotIndex(int index) const {
    int slot = -1;
    return m_slots.get(index, &slot) ? slot : -1;
}

bool ObjectInfo::hasSlotIndex(int index) const { return m_slots.find_index(index) >= 0; }

// Setting an index again replaces its slot number and does not add an entry.
void ObjectInfo::setSlotIndex(int index, int slot) { m_slots[index] = slot; }

int ObjectInfo::getMemberIndex(const String& name) const {
    int index = -1;
    return m_memberIndexes.get(name, &index) ? index : -1;
}

void ObjectInfo::setMemberIndex(const String& name, int index) { m_memberIndexes[name] = index; }

void ObjectInfo::reserveMaps(int count) {
    // A count of zero or less leaves the maps as they are.
    if (count <= 0) return;
    m_slots.set_raw_capacity(count);
    m_memberIndexes.set_raw_capacity(count);
}

bool instance_info::read(AbcCursor& cursor, const abc_def& block) {
    const int multinames = block.getMultinameCount();
    m_name = cursor.readIndex(multinames, true, "a class name past the multiname pool");
    m_superName = cursor.readIndex(multinames, true, "a super class name past the multiname pool");
    m_flags = static_cast<uint8_t>(cursor.readU8());
    // The namespace index is present in the stream only when the flag is set. Reading it without
    // the flag would consume the interface count and misalign everything after it.
    if (m_flags & CLASS_PROTECTED_NS)
        m_protectedNs = cursor.readIndex(block.getNamespaceCount(), true, "a protected namespace past the pool");
    // Each interface takes at least one byte, which bounds the count by the bytes left.
    const int interfaces = cursor.readCount(1, "an interface count past the end");
    for (int i = 0; i < interfaces && !cursor.failed(); ++i)
        m_interfaces.push_back(cursor.readIndex(multinames, true, "an interface past the multiname pool"));
    m_init = cursor.readIndex(block.getMethodCount(), false, "an instance initialiser past the method table");
    return !cursor.failed() && readTraits(cursor, block);
}

bool class_info::read(AbcCursor& cursor, const abc_def& block) {
    m_staticInit = cursor.readIndex(block.getMethodCount(), false, "a static initialiser past the method table");
    return !cursor.failed() && readTraits(cursor, block);
}

bool script_info::read(AbcCursor& cursor, const abc_def& block) {
    m_init = cursor.readIndex(block.getMethodCount(), false, "a script initialiser past the method table");
    return !cursor.failed() && readTraits(cursor, block);
}

}  // namespace swf
