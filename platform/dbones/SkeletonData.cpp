#include "platform/dbones/SkeletonData.h"

namespace dbones {

ArmatureData* SkeletonData::getArmatureData(const StringFindKey& key) const {
    for (const auto& armature : armatures)
        if (armature->name == key) return armature.get();
    return nullptr;
}

}  // namespace dbones
