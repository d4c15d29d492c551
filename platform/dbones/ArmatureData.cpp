#include "platform/dbones/ArmatureData.h"

namespace dbones {

namespace {

template <class T>
T* findByName(const std::vector<std::unique_ptr<T>>& list, const StringFindKey& name) {
    for (const auto& item : list)
        if (item->name == name) return item.get();
    return nullptr;
}

}  // namespace

BoneData* ArmatureData::getBoneData(const StringFindKey& name) const { return findByName(bones, name); }

SkinData* ArmatureData::getSkinData(const StringFindKey& name) const {
    if (name.empty()) return skins.empty() ? nullptr : skins.front().get();
    return findByName(skins, name);
}

AnimationData* ArmatureData::getAnimationData(const StringFindKey& name) const {
    return findByName(animations, name);
}

}  // namespace dbones
