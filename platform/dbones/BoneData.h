#pragma once
// A bone of an armature. global is the bind pose in armature space as the data gives it;
// transform is the bind pose relative to the parent, derived once the armature is read.
//
// scaleMode 0 keeps the bone's own scale; any other value multiplies in the parent's.
// A bone with fixed rotation does not turn with its parent.

#include "Classes/StringFindKey.h"
#include "platform/dbones/Geometry.h"

namespace dbones {

struct BoneData {
    StringFindKey name;
    bool hasParent = false;
    StringFindKey parent;
    float length = 0;
    int scaleMode = 1;
    bool fixedRotation = false;
    DBTransform global;
    DBTransform transform;
};

}  // namespace dbones
