#pragma once
// What script objects and character definitions share: reference counting and the class
// type test.

#include "swf/core/RefCounted.h"

namespace swf {

class ASObjectInterface : public RefCounted {
public:
    // True for the class's own type id and those of its bases (TypeIds.h).
    virtual bool is(int typeId) const = 0;
};

}  // namespace swf
