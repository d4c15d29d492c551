/*
 * Keeps skeletons and texture atlases by name and builds armatures from them. A build adds the
 * bones in data order, then the slots of one skin with all their displays, calling itself for
 * displays that are armatures. Skeletons are shared with the armatures built from them, so
 * removing one here does not end data still in use. Atlases are instead held by a plain reference
 * that the factory gives up itself.
 */
#include "platform/dbones/BaseFactory.h"

#include <algorithm>
#include <cmath>

#include "platform/dbones/Animation.h"
#include "platform/dbones/Armature.h"
#include "platform/dbones/Bone.h"
#include "platform/dbones/DisplayNode.h"
#include "platform/dbones/ITextureAtlas.h"
#include "platform/dbones/SkeletonData.h"
#include "platform/dbones/Slot.h"
#include "platform/engine/Log.h"

namespace dbones {

BaseFactory::~BaseFactory() {
    m_atlases.forEach([](const StringFindKey&, ITextureAtlas*& atlas) { atlas->releaseObj(); });
}

void BaseFactory::addSkeletonData(std::shared_ptr<SkeletonData> data, const StringFindKey& name) {
    // Null is not stored, which lets getTextureDisplay follow every entry unchecked.
    if (data) m_skeletons.set(name, std::move(data));
}

SkeletonData* BaseFactory::getSkeletonData(const StringFindKey& name) const {
    const std::shared_ptr<SkeletonData>* data = m_skeletons.find(name);
    return data ? data->get() : nullptr;
}

// Gives a share rather than a bare pointer, so a build keeps the skeleton alive and can hand it to
// the armature.
std::shared_ptr<SkeletonData> BaseFactory::sharedSkeletonData(const StringFindKey& name) const {
    const std::shared_ptr<SkeletonData>* data = m_skeletons.find(name);
    return data ? *data : nullptr;
}

void BaseFactory::removeSkeletonData(const StringFindKey& name) { m_skeletons.erase(name); }

// Takes over the caller's reference: nothing is retained here, yet the atlas is released when it
// is replaced, removed or the factory ends.
void BaseFactory::addTextureAtlas(ITextureAtlas* atlas, const StringFindKey& name) {
    if (!atlas) return;
    if (ITextureAtlas** old = m_atlases.find(name)) {
        // Adding the same atlas again under its name must not release it, or the entry could point
        // at a deleted one.
        if (*old != atlas) (*old)->releaseObj();
        *old = atlas;
        return;
    }
    m_atlases.add(name, atlas);
}

ITextureAtlas* BaseFactory::getTextureAtlas(const StringFindKey& name) const {
    ITextureAtlas* const* atlas = m_atlases.find(name);
    return atlas ? *atlas : nullptr;
}

void BaseFactory::removeTextureAtlas(const StringFindKey& name) {
    ITextureAtlas* atlas = getTextureAtlas(name);
    if (!atlas) return;
    m_atlases.erase(name);
    atlas->releaseObj();
}

Armature* BaseFactory::buildArmature(const StringFindKey& armatureName, const StringFindKey& animationName,
                                     const StringFindKey& skeletonName, const StringFindKey& atlasName,
                                     const StringFindKey& skinName) {
    if (skeletonName.empty()) return nullptr;
    std::shared_ptr<SkeletonData> skeleton = sharedSkeletonData(skeletonName);
    if (!skeleton) return nullptr;
    const ArmatureData* data = skeleton->getArmatureData(armatureName);
    if (!data) return nullptr;
    // An animationName borrows the animations of another armature in the same skeleton; if it is
    // empty or unknown, the armature uses its own.
    const ArmatureData* animations = animationName.empty() ? nullptr : skeleton->getArmatureData(animationName);
    return build(skeleton, data, animations ? animations : data, skeletonName, atlasName, skinName);
}

Armature* BaseFactory::build(const std::shared_ptr<SkeletonData>& skeleton, const ArmatureData* data,
                             const ArmatureData* animations, const StringFindKey& skeletonName,
                             const StringFindKey& atlasName, const StringFindKey& skinName) {
    // m_building lists the armatures now being built, outermost first. If A shows B and B shows A,
    // the inner A is refused and B gets a null display, where the recursion would otherwise not
    // end. The same child used twice side by side is fine, since it is taken off after each build.
    if (std::find(m_building.begin(), m_building.end(), data) != m_building.end()) {
        engine::printLog("BaseFactory::buildArmature: an armature that shows itself is not built");
        return nullptr;
    }
    m_building.push_back(data);
    // Without an atlas name the skeleton's name is used. A missing atlas does not stop the build;
    // its image displays are just null.
    ITextureAtlas* atlas = getTextureAtlas(atlasName.empty() ? skeletonName : atlasName);
    Armature* armature = Armature::create(skeleton, data);
    armature->getAnimation()->setAnimationData(animations);

    for (const auto& boneData : data->bones) {
        Bone* bone = Bone::create();
        bone->setData(*boneData);
        // Finds only bones added already, so the data must list parents before children; a bone
        // whose parent is not found goes to the root.
        Bone* parent = boneData->hasParent ? armature->getBone(boneData->parent) : nullptr;
        if (parent)
            parent->addChild(bone);
        else
            armature->addChild(bone);
        // The armature holds its own reference by now, so the one from create is given up.
        bone->release();
    }

    if (const SkinData* skin = data->getSkinData(skinName)) {
        for (const auto& slotData : skin->slots) {
            Bone* bone = armature->getBone(slotData->parent);
            // A slot whose bone does not exist is left out.
            if (!bone) continue;
            Slot* slot = generateSlot();
            slot->setData(*slotData);
            std::vector<Object*> displays;
            std::vector<DBTransform> poses;
            for (const auto& displayData : slotData->displays) {
                Object* display = nullptr;
                if (displayData->type == DisplayData::IMAGE) {
                    display = atlas ? generateDisplay(atlas, displayData->name, displayData->pivot.x,
                                                      displayData->pivot.y)
                                    : nullptr;
                } else if (const ArmatureData* childData = skeleton->getArmatureData(displayData->name)) {
                    // A nested armature plays its own animations but takes on the outer atlas and
                    // skin names.
                    if (Armature* child = build(skeleton, childData, childData, skeletonName, atlasName, skinName))
                        display = DisplayNode::create(child, true);
                }
                // Nulls are kept so that displays and poses stay matched by index: if the second
                // of three fails, the third is still number 2.
                displays.push_back(display);
                poses.push_back(displayData->transform);
            }
            slot->setDisplayList(displays, std::vector<bool>(displays.size(), true));
            slot->setDisplayPoses(poses);
            bone->addChild(slot);
            slot->changeDisplay(0);
            slot->release();
        }
    }
    m_building.pop_back();
    // A step of zero time poses the bones and slots and sets the z order, so the armature is ready
    // to show before its first frame.
    armature->advanceTime(0);
    return armature;
}

Object* BaseFactory::getTextureDisplay(const StringFindKey& textureName, const StringFindKey& atlasName, float pivotX,
                                       float pivotY) {
    ITextureAtlas* atlas = atlasName.empty() ? nullptr : getTextureAtlas(atlasName);
    if (atlasName.empty())
        m_atlases.forEach([&](const StringFindKey&, ITextureAtlas* const& a) {
            // forEach goes through every atlas, so the test for null keeps the first one that has
            // the region.
            if (!atlas && a->hasRegion(textureName)) atlas = a;
        });
    if (!atlas) return nullptr;
    // One NaN replaces both coordinates: a pivot of 10 and NaN loses the 10 too. The first
    // skeleton with a recorded pivot for the texture supplies them, and with none both are 0.
    if (std::isnan(pivotX) || std::isnan(pivotY)) {
        const Point* recorded = nullptr;
        m_skeletons.forEach([&](const StringFindKey&, std::shared_ptr<SkeletonData>& data) {
            if (!recorded) recorded = data->getSubTexturePivot(textureName);
        });
        pivotX = recorded ? recorded->x : 0;
        pivotY = recorded ? recorded->y : 0;
    }
    return generateDisplay(atlas, textureName, pivotX, pivotY);
}

}  // namespace dbones
