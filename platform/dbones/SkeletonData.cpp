/*
 * Finds armatures by name and reports the data's end to scripts.
 */
#include "platform/dbones/SkeletonData.h"

#include "platform/engine/ScriptEngine.h"

namespace dbones {

SkeletonData::~SkeletonData() {
    // Pivots are reported one by one, because getSubTexturePivot hands out their addresses.
    subTexturePivots.forEach([](const StringFindKey&, Point& pivot) { engine::scriptObjectEnded(&pivot); });
    engine::scriptObjectEnded(this);
}

ArmatureData* SkeletonData::getArmatureData(const StringFindKey& key) const {
    for (const auto& armature : armatures)
        if (armature->name == key) return armature.get();
    return nullptr;
}

}  // namespace dbones
