/*
 * Holds the bones and slots and drives them through each frame. An advance runs in a fixed order:
 * the animation, then bones, slots, z order and finally the queued events, each step relying on
 * the one before. addDBObject and removeDBObject keep the lists, the references they hold and each
 * object's own armature pointer in agreement. Sorting is put off by two dirty flags until the next
 * advance.
 */
#include "platform/dbones/Armature.h"

#include <algorithm>

#include "platform/dbones/Animation.h"
#include "platform/dbones/ArmatureData.h"
#include "platform/dbones/Bone.h"
#include "platform/dbones/DisplayNode.h"
#include "platform/dbones/IDisplayBridge.h"
#include "platform/dbones/SkeletonData.h"
#include "platform/dbones/Slot.h"
#include "platform/engine/Log.h"

namespace dbones {

// The caller must retain the armature or add it to a node before the autorelease pool drains.
Armature* Armature::create(std::shared_ptr<SkeletonData> skeleton, const ArmatureData* data) {
    auto* armature = new Armature(std::move(skeleton), data);
    armature->autorelease();
    return armature;
}

Armature::Armature(std::shared_ptr<SkeletonData> skeleton, const ArmatureData* data)
    : m_skeleton(std::move(skeleton)), m_data(data), m_animation(std::make_unique<Animation>(this)) {
    // Null data is allowed and gives an armature with no name and no animation data.
    if (m_data) {
        m_name = m_data->name;
        m_animation->setAnimationData(m_data);
    }
    m_display = DisplayNode::create(this, false);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

Armature::~Armature() {
    // The animation's states point at bones, so it goes while those still exist. Events still
    // queued are dropped undelivered.
    m_animation.reset();
    m_events.clear();
    // Break the links first: whatever ends below must not call back into the lists.
    std::vector<DBObject*> objects(m_slots.begin(), m_slots.end());
    objects.insert(objects.end(), m_bones.begin(), m_bones.end());
    m_slots.clear();
    m_bones.clear();
    for (DBObject* object : objects) {
        if (object->getParent()) object->getParent()->forgetChild(object);
        object->setParent(nullptr);
        object->detachFromArmature();
    }
    // A second pass, because a release may delete a parent that a later object in the list would
    // still be asking for in the first.
    for (DBObject* object : objects) object->release();
    if (m_display) m_display->releaseObj();
}

Object* Armature::getDisplay() const { return m_display; }

Slot* Armature::getSlot(const StringFindKey& name) const {
    for (Slot* slot : m_slots)
        if (slot->getName() == name) return slot;
    return nullptr;
}

Bone* Armature::getBone(const StringFindKey& name) const {
    for (Bone* bone : m_bones)
        if (bone->getName() == name) return bone;
    return nullptr;
}

Slot* Armature::getSlotByDisplay(const Object* display) const {
    if (!display) return nullptr;
    for (Slot* slot : m_slots)
        if (slot->getDisplay() == display) return slot;
    return nullptr;
}

Bone* Armature::getBoneByDisplay(const Object* display) const {
    Slot* slot = getSlotByDisplay(display);
    return slot ? slot->getParent() : nullptr;
}

void Armature::removeSlot(Slot* slot) { removeObject(slot); }

void Armature::removeBone(Bone* bone) { removeObject(bone); }

void Armature::removeObject(DBObject* object) {
    // Null is accepted, so the by-name removals can pass on a failed lookup; an object of another
    // armature is left alone.
    if (!object || object->getArmature() != this) return;
    if (Bone* parent = object->getParent())
        parent->removeChild(object);
    else
        object->setArmature(nullptr);
}

void Armature::removeSlotByName(const StringFindKey& name) { removeSlot(getSlot(name)); }

void Armature::removeBoneByName(const StringFindKey& name) { removeBone(getBone(name)); }

// An unknown parent name is logged and leaves the object where it was, rather than falling back to
// the root.
void Armature::addChild(DBObject* object, const StringFindKey& parent) {
    if (!object) return;
    if (!parent.empty()) {
        Bone* bone = getBone(parent);
        if (!bone) {
            engine::printLog("Armature::addChild: no bone of that parent name");
            return;
        }
        bone->addChild(object);
        return;
    }
    Bone::SubtreeHold hold(object);  // leaving its parent takes it out of this armature for a moment
    if (Bone* old = object->getParent()) old->removeChild(object);
    object->setArmature(this);
}

void Armature::addBone(Bone* bone, const StringFindKey& parent) { addChild(bone, parent); }

bool Armature::listed(const DBObject* object) const {
    if (object->isBone()) return std::find(m_bones.begin(), m_bones.end(), object) != m_bones.end();
    return std::find(m_slots.begin(), m_slots.end(), object) != m_slots.end();
}

void Armature::addDBObject(DBObject* object) {
    if (!object || listed(object)) return;
    // This is the list's own reference, given back in removeDBObject or the destructor.
    object->retain();
    if (object->isBone()) {
        m_bones.push_back(static_cast<Bone*>(object));
        m_bonesSortDirty = true;
    } else {
        m_slots.push_back(static_cast<Slot*>(object));
        m_slotsZOrderChanged = true;
    }
    // Done once the object is listed, so that a call back into this method returns at once.
    if (object->getArmature() != this) object->setArmature(this);
}

void Armature::removeDBObject(DBObject* object) {
    if (!object || !listed(object)) return;
    if (object->isBone())
        m_bones.erase(std::find(m_bones.begin(), m_bones.end(), object));
    else
        m_slots.erase(std::find(m_slots.begin(), m_slots.end(), object));
    // The object is already off the list but still referenced here; the release comes last because
    // it may delete it.
    m_animation->forgetBone(object);
    if (object->getArmature() == this) object->setArmature(nullptr);
    object->release();
}

// Orders bones by their number of ancestors: a root has 0, its child 1, a grandchild 2, so a
// parent comes before its children. The stable sort keeps bones of equal depth in their present
// order.
void Armature::sortBones() {
    m_bonesSortDirty = false;
    auto depth = [](const Bone* bone) {
        size_t d = 0;
        for (const Bone* p = bone->getParent(); p; p = p->getParent()) ++d;
        return d;
    };
    std::vector<std::pair<size_t, Bone*>> keyed;
    keyed.reserve(m_bones.size());
    for (Bone* bone : m_bones) keyed.emplace_back(depth(bone), bone);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i) m_bones[i] = keyed[i].second;
}

void Armature::updateSlotsZOrder() {
    m_slotsZOrderChanged = false;
    // Equal z orders keep their present order. Displays get the list index, not the z order
    // itself: slots at 5, 5 and 9 are stacked at 0, 1 and 2.
    std::stable_sort(m_slots.begin(), m_slots.end(),
                     [](const Slot* a, const Slot* b) { return a->getZOrder() < b->getZOrder(); });
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (IDisplayBridge* bridge = m_slots[i]->getDisplayBridge()) bridge->setZIndex(static_cast<int>(i));
}

void Armature::advanceTime(float passedTime) {
    retain();  // handlers may let the last other reference go
    m_animation->advanceTime(passedTime);
    // Must come before the bones update, since a child's pose builds on its parent's.
    if (m_bonesSortDirty) sortBones();
    // Indexes rather than iterators, which would become invalid if the list grew during an update.
    for (size_t i = 0; i < m_bones.size(); ++i) m_bones[i]->update();
    for (size_t i = 0; i < m_slots.size(); ++i) m_slots[i]->update();
    if (m_slotsZOrderChanged) {
        updateSlotsZOrder();
        if (hasEventListener(EventEx::Z_ORDER_UPDATED)) m_dispatcher.dispatchEvent(ArmatureEventEx(EventEx::Z_ORDER_UPDATED));
    }
    std::vector<std::unique_ptr<EventEx>> events;
    // Swapped out so that handlers can queue events without disturbing this loop; those wait for
    // the next advance.
    events.swap(m_events);
    for (const auto& event : events) m_dispatcher.dispatchEvent(*event);
    events.clear();
    // Events are made with a pointer to their state, so retired states go only after every event
    // has been dispatched and destroyed.
    m_animation->purgeRetiredStates();
    // May delete the armature, so no member may be touched after it.
    release();
}

void Armature::onEnter() {
    engine::NodeRGBA::onEnter();
    // Frame updates run only between onEnter and onExit; off stage, advanceTime has to be called
    // directly.
    scheduleUpdate();
}

void Armature::onExit() {
    unscheduleUpdate();
    engine::NodeRGBA::onExit();
}

}  // namespace dbones
