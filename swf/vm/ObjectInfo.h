#pragma once
// The trait records of an ActionScript 3 bytecode block as objects use them: the instance
// record of a class, the class record (its static side) and the script record. Each keeps
// its traits in file order, a slot map from global name index to slot number, a map from
// member name to global name index and the slot count of the objects that use it. The
// maps are filled when a class is initialised or a script is read.

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/core/Hash.h"
#include "swf/core/RefCounted.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/StringHash.h"
#include "swf/core/WeakPtr.h"
#include "swf/vm/TraitsInfo.h"

namespace swf {

class AbcCursor;
class abc_def;

class ObjectInfo : public RefCounted {
public:
    enum Type { INSTANCE = 0, CLASS = 1, SCRIPT = 2 };

    explicit ObjectInfo(Type type) : m_type(type) {}
    ~ObjectInfo() override;

    Type getType() const { return m_type; }
    // Null once the block is gone.
    abc_def* getBlock() const;
    void setBlock(abc_def* block);

    // A trait count and that many traits.
    bool readTraits(AbcCursor& cursor, const abc_def& block);
    const array<smart_ptr<traits_info>>& getTraits() const { return m_traits; }

    // The slot number of a global name index, or -1.
    int getSlotIndex(int index) const;
    bool hasSlotIndex(int index) const;
    void setSlotIndex(int index, int slot);
    int getSlotMapSize() const { return m_slots.size(); }
    // The global name index of a member name (compared exactly), or -1.
    int getMemberIndex(const String& name) const;
    void setMemberIndex(const String& name, int index);
    int getMemberMapSize() const { return m_memberIndexes.size(); }
    // Gives both maps room for `count` entries.
    void reserveMaps(int count);

    int getSlotCount() const { return m_slotCount; }
    void setSlotCount(int count) { m_slotCount = count; }

private:
    weak_ptr<abc_def> m_block;
    Type m_type;
    array<smart_ptr<traits_info>> m_traits;
    hash<int, int> m_slots;
    string_hash<int> m_memberIndexes;
    int m_slotCount = 0;
};

// The instance side of a class: its name, super class, flags, interfaces, instance
// initialiser and instance traits.
class instance_info : public ObjectInfo {
public:
    enum flag { CLASS_SEALED = 0x01, CLASS_FINAL = 0x02, CLASS_INTERFACE = 0x04, CLASS_PROTECTED_NS = 0x08 };

    explicit instance_info(int index = -1) : ObjectInfo(INSTANCE), m_index(index) {}

    bool read(AbcCursor& cursor, const abc_def& block);

    int m_index;               // in the block's instance table
    int m_name = 0;            // multiname index
    int m_superName = 0;       // multiname index
    uint8_t m_flags = 0;
    int m_protectedNs = 0;     // namespace index, 0 unless CLASS_PROTECTED_NS
    array<int> m_interfaces;   // multiname indices
    int m_init = 0;            // method index of the instance initialiser
};

// The static side of a class: its static initialiser and static traits.
class class_info : public ObjectInfo {
public:
    class_info() : ObjectInfo(CLASS) {}

    bool read(AbcCursor& cursor, const abc_def& block);

    int m_staticInit = 0;  // method index
};

// A script: its initialiser and the traits of its global object.
class script_info : public ObjectInfo {
public:
    script_info() : ObjectInfo(SCRIPT) {}

    bool read(AbcCursor& cursor, const abc_def& block);

    int m_init = 0;  // method index
};

}  // namespace swf
