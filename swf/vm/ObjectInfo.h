#pragma once
// The trait record of an ActionScript 3 class as objects use it: member names to trait
// indexes, trait indexes to slot numbers, and the slot count of the objects that use it.
// The bytecode reader fills it.

#include "swf/core/Hash.h"
#include "swf/core/RefCounted.h"
#include "swf/core/StringHash.h"
#include "swf/core/WeakPtr.h"

namespace swf {

class abc_def;

class ObjectInfo : public RefCounted {
public:
    enum Type { INSTANCE = 0, CLASS = 1, SCRIPT = 2 };

    explicit ObjectInfo(Type type) : m_type(type) {}
    ~ObjectInfo() override;

    Type getType() const { return m_type; }
    // The bytecode block that declared the record; null once it is gone.
    abc_def* getBlock() const { return m_block.get_ptr(); }
    void setBlock(abc_def* block);

    // The slot number of a trait index, or -1.
    int getSlotIndex(int index) const;
    void setSlotIndex(int index, int slot);
    // The trait index of a member name (compared exactly), or -1.
    int getMemberIndex(const String& name) const;
    void setMemberIndex(const String& name, int index);

    int getSlotCount() const { return m_slotCount; }
    void setSlotCount(int count) { m_slotCount = count; }

private:
    weak_ptr<abc_def> m_block;
    Type m_type;
    hash<int, int> m_slots;
    string_hash<int> m_memberIndexes;
    int m_slotCount = 0;
};

// The instance record of a class.
class instance_info : public ObjectInfo {
public:
    instance_info() : ObjectInfo(INSTANCE) {}
};

}  // namespace swf
