#pragma once
// An armature of a skeleton: bones (parent before child once read), skins and animations.

#include <memory>
#include <vector>

#include "platform/dbones/AnimationData.h"
#include "platform/dbones/BoneData.h"
#include "platform/dbones/SkinData.h"

namespace dbones {

struct ArmatureData {
    StringFindKey name;
    std::vector<std::unique_ptr<BoneData>> bones;
    std::vector<std::unique_ptr<SkinData>> skins;
    std::vector<std::unique_ptr<AnimationData>> animations;

    BoneData* getBoneData(const StringFindKey& key) const;
    // The skin of that name; the empty key gives the first skin.
    SkinData* getSkinData(const StringFindKey& key) const;
    AnimationData* getAnimationData(const StringFindKey& key) const;
};

}  // namespace dbones
