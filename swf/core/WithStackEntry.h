#pragma once
// One with-block in force: its object and where the block ends in the action buffer.

#include "swf/core/ASObject.h"
#include "swf/core/SmartPtr.h"

namespace swf {

struct WithStackEntry {
    smart_ptr<ASObject> m_object;
    int m_blockEnd = 0;

    WithStackEntry() = default;
    WithStackEntry(ASObject* object, int blockEnd) : m_object(object), m_blockEnd(blockEnd) {}
};

}  // namespace swf
