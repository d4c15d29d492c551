#pragma once
// A skeleton file's data: its name, data version, frame rate, armatures, and the pivot of
// every sub-texture its displays name.

#include <memory>
#include <string>
#include <vector>

#include "Classes/DBonesHash.h"
#include "platform/dbones/ArmatureData.h"

namespace dbones {

struct SkeletonData {
    SkeletonData() = default;
    // Scripts that kept the data or one of its pivots hold null objects from here on.
    ~SkeletonData();
    SkeletonData(const SkeletonData&) = delete;
    SkeletonData& operator=(const SkeletonData&) = delete;

    std::string name;
    std::string version;
    unsigned frameRate = 0;
    std::vector<std::unique_ptr<ArmatureData>> armatures;
    Hash<StringFindKey, Point, StringFindHashFunctor> subTexturePivots;

    ArmatureData* getArmatureData(const StringFindKey& key) const;
    // The recorded point itself (writable), or null.
    Point* getSubTexturePivot(const StringFindKey& key) { return subTexturePivots.find(key); }
};

}  // namespace dbones
