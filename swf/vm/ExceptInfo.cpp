/*
 * Decodes one exception record, its five fields in stream order, and reports bad values through
 * the cursor's failure state.
 */
#include "swf/vm/ExceptInfo.h"

#include "swf/vm/AbcCursor.h"
#include "swf/vm/AbcDef.h"

namespace swf {

bool except_info::read(AbcCursor& cursor, const abc_def& block, int codeLength) {
    m_from = cursor.readU30();
    m_to = cursor.readU30();
    m_target = cursor.readU30();
    m_type = cursor.readIndex(block.getMultinameCount(), true, "an exception type past the multiname pool");
    m_varName = cursor.readIndex(block.getMultinameCount(), true, "an exception variable past the multiname pool");
    if (cursor.failed()) return false;
    // With codeLength 10, an m_to of 10 passes but an m_target of 10 fails.
    if (m_from < 0 || m_from > m_to || m_to > codeLength || m_target < 0 || m_target >= codeLength)
        cursor.fail("an exception range outside the code");
    return !cursor.failed();
}

}  // namespace swf
