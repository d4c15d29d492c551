/*
 * Gives cursors their stream's size and a common seek calculation.
 */
#include "zun/src/StreamCursorInterface.h"

#include "zun/src/FileIOHooks.h"
#include "zun/src/StreamInterface.h"

namespace zun {

int StreamCursorInterface::Size() { return m_stream ? m_stream->Size() : 0; }

long long StreamCursorInterface::SeekTarget(int offset, int origin, int position, int size) {
    switch (origin) {
        case ZUN_SEEK_BEGIN: return offset;
        // Widened before adding, so a sum beyond the int range reaches the caller's range check
        // intact instead of overflowing.
        case ZUN_SEEK_CURRENT: return static_cast<long long>(position) + offset;
        case ZUN_SEEK_END: return static_cast<long long>(size) - offset;
        default: return position;
    }
}

}  // namespace zun
