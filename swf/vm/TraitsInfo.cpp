/*
 * Decodes one trait from the bytecode cursor: name, kind byte, a body whose layout depends on the
 * kind, then optional metadata. Indices are checked against the counts of the block, so its tables
 * must be known beforehand. A failure is remembered by the cursor and reported once, by the return
 * value.
 */
#include "swf/vm/TraitsInfo.h"

#include "swf/vm/AbcCursor.h"
#include "swf/vm/AbcDef.h"

namespace swf {

bool traits_info::read(AbcCursor& cursor, const abc_def& block) {
    m_name = cursor.readIndex(block.getMultinameCount(), true, "a trait name past the multiname pool");
    const int kindByte = cursor.readU8();
    // For example 0x46 splits into kind 6 (Const) and attributes 4 (Metadata).
    m_kind = static_cast<uint8_t>(kindByte & 0x0F);
    m_attributes = static_cast<uint8_t>(kindByte >> 4);

    switch (m_kind) {
    case Trait_Slot:
    case Trait_Const:
        m_id = cursor.readU30();
        cursor.checkAtMost(m_id, abc_def::kMaxSlotId, "a slot id too large");
        m_index = cursor.readIndex(block.getMultinameCount(), true, "a slot type past the multiname pool");
        m_valueIndex = cursor.readU30();
        // The kind byte is present only after a non-zero value index; reading it regardless would
        // shift everything that follows by one byte.
        if (m_valueIndex != 0) {
            m_valueKind = static_cast<uint8_t>(cursor.readU8());
            block.checkConstant(cursor, m_valueKind, m_valueIndex);
        } else {
            m_valueKind = kNoValue;
        }
        break;
    case Trait_Method:
    case Trait_Getter:
    case Trait_Setter:
    case Trait_Function:
        m_id = cursor.readU30();
        m_index = cursor.readIndex(block.getMethodCount(), false, "a trait method past the method table");
        break;
    case Trait_Class:
        m_id = cursor.readU30();
        cursor.checkAtMost(m_id, abc_def::kMaxSlotId, "a slot id too large");
        m_index = cursor.readIndex(block.getClassCount(), false, "a trait class past the class table");
        break;
    default:
        break;
    }

    if (m_attributes & ATTR_Metadata) {
        const int count = cursor.readCount(1, "a trait metadata count past the end");
        for (int i = 0; i < count && !cursor.failed(); ++i)
            m_metadata.push_back(cursor.readIndex(block.getMetadataCount(), false, "trait metadata past the table"));
    }
    return !cursor.failed();
}

}  // namespace swf
