#pragma once
// One display a slot can show: an image of the atlas, or (any other type) the armature of
// that name from the same skeleton.

#include "Classes/StringFindKey.h"
#include "platform/dbones/Geometry.h"

namespace dbones {

struct DisplayData {
    enum Type { ARMATURE = 0, IMAGE = 1 };

    StringFindKey name;
    int type = ARMATURE;
    DBTransform transform;
    Point pivot;
};

}  // namespace dbones
