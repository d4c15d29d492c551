/*
 * Moves the cursor past one metadata entry while checking its indices against the string pool; a
 * failed cursor ends the loop early and becomes the result.
 */
#include "swf/vm/MetadataInfo.h"

#include "swf/vm/AbcCursor.h"
#include "swf/vm/AbcDef.h"

namespace swf {

bool metadata_info::read(AbcCursor& cursor, const abc_def& block) {
    const int strings = block.getStringCount();
    cursor.readIndex(strings, true, "a metadata name past the string pool");
    const int items = cursor.readCount(2, "a metadata item count past the end");
    for (int i = 0; i < 2 * items && !cursor.failed(); ++i)
        cursor.readIndex(strings, true, "a metadata item past the string pool");
    return !cursor.failed();
}

}  // namespace swf
