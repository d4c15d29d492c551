#include "platform/dbones/SkeletonData.h"

namespace dbones {

ArmatureData* SkeletonData::getArmatureData(const StringFindKey& name) const {
    for (const auto& armature : armatures)
        if (armature->name == name) return armature.get();
    return nullptr;
}

}  // namespace dbones
