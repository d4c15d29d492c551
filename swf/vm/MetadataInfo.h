#pragma once
// One metadata entry of a bytecode block. Nothing of it is kept: reading it only checks
// it and moves past it.

#include "swf/core/RefCounted.h"

namespace swf {

class AbcCursor;
class abc_def;

class metadata_info : public RefCounted {
public:
    // A name, then key and value pairs, all string indices.
    bool read(AbcCursor& cursor, const abc_def& block);
};

}  // namespace swf
