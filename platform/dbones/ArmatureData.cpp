/*
 * Looks up an armature's bones, skins and animations by name with a linear search, giving the
 * first match, or null when there is none.
 */
#include "platform/dbones/ArmatureData.h"

namespace dbones {

namespace {

template <class T>
T* findByName(const std::vector<std::unique_ptr<T>>& list, const StringFindKey& key) {
    for (const auto& item : list)
        if (item->name == key) return item.get();
    return nullptr;
}

}  // namespace

BoneData* ArmatureData::getBoneData(const StringFindKey& key) const { return findByName(bones, key); }

SkinData* ArmatureData::getSkinData(const StringFindKey& key) const {
    // An armature without skins gives null here, so callers must check even for the empty key.
    if (key.empty()) return skins.empty() ? nullptr : skins.front().get();
    return findByName(skins, key);
}

AnimationData* ArmatureData::getAnimationData(const StringFindKey& key) const {
    return findByName(animations, key);
}

}  // namespace dbones
