#pragma once
// One trait of an ActionScript 3 bytecode block: a named member of a class, an instance,
// a script or a method's activation, with its kind and what the kind carries.

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/core/RefCounted.h"

namespace swf {

class AbcCursor;
class abc_def;

class traits_info : public RefCounted {
public:
    enum kind : int {
        Trait_Slot = 0,
        Trait_Method = 1,
        Trait_Getter = 2,
        Trait_Setter = 3,
        Trait_Class = 4,
        Trait_Function = 5,
        Trait_Const = 6,
    };
    enum attribute { ATTR_Final = 0x1, ATTR_Override = 0x2, ATTR_Metadata = 0x4 };
    // The value kind of a Slot or Const trait without a value.
    static constexpr int kNoValue = 0xFF;

    // Reads one trait; false when the cursor failed (an index past its table included).
    bool read(AbcCursor& cursor, const abc_def& block);

    bool isSlotKind() const { return m_kind == Trait_Slot || m_kind == Trait_Const; }
    bool isMethodKind() const { return m_kind == Trait_Method || m_kind == Trait_Getter || m_kind == Trait_Setter; }
    // Slot, Const and Class traits carry a slot id.
    bool hasSlotId() const { return isSlotKind() || m_kind == Trait_Class; }

    int m_name = 0;           // multiname index
    uint8_t m_kind = 0;       // low four bits of the kind byte; above 6 kept as read
    uint8_t m_attributes = 0;  // high four bits
    int m_id = 0;             // slot id or dispatch id
    // The type name (multiname index) of Slot and Const, the method index of Method,
    // Getter, Setter and Function, the class index of Class.
    int m_index = 0;
    int m_valueIndex = 0;     // Slot and Const
    uint8_t m_valueKind = kNoValue;
    array<int> m_metadata;    // metadata indices
};

}  // namespace swf
