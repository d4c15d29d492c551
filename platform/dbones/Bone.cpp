/*
 * Gathers weighted animation samples into a bone's pose and keeps the tree of its children. For
 * each advance, beginBlend clears the sums, blendTransform adds samples to m_layer, and endLayer
 * moves that layer into m_sum within the weight still left and publishes the tween. update then
 * adds the tween to the bind pose and composes it with the parent. Changes to the tree set both
 * the parent pointer and the armature of a child, while display calls go to the first slot child.
 */
#include "platform/dbones/Bone.h"

#include <algorithm>

#include "Classes/ObjectPool.h"
#include "platform/dbones/Armature.h"
#include "platform/dbones/BoneData.h"
#include "platform/dbones/Slot.h"
#include "platform/engine/Log.h"

namespace dbones {

namespace {

// Between a colour transform and its difference to no change.
void shiftMultipliers(ColorTransform& c, float by) {
    c.alphaMultiplier += by;
    c.redMultiplier += by;
    c.greenMultiplier += by;
    c.blueMultiplier += by;
}

}  // namespace

Bone* Bone::create() { return CObjectPool<Bone>::shardeInstance().acquireObject(); }

Bone::~Bone() {
    // The children hold a bare pointer to this bone, so it is cleared before they can follow it.
    // The parent is told through forgetChild because removeChild would call back into a bone that
    // is already ending.
    for (DBObject* child : m_children) child->setParent(nullptr);
    if (m_parent) m_parent->forgetChild(this);
}

void Bone::forgetChild(DBObject* child) {
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end()) m_children.erase(it);
}

void Bone::setData(const BoneData& data) {
    m_name = data.name;
    m_origin = data.transform;
    m_scaleMode = data.scaleMode;
    m_fixedRotation = data.fixedRotation;
    m_length = data.length;
}

bool Bone::contains(const DBObject* object) const {
    if (!object || object == this) return false;
    for (const Bone* p = object->getParent(); p; p = p->getParent())
        if (p == this) return true;
    return false;
}

Bone::SubtreeHold::SubtreeHold(DBObject* root) {
    m_held.push_back(root);
    // The list grows while it is walked, hence the index loop. References are taken only after the
    // whole subtree is collected, and are dropped in reverse so descendants go before their
    // ancestors.
    for (size_t i = 0; i < m_held.size(); ++i)
        if (m_held[i]->isBone())
            for (DBObject* child : static_cast<Bone*>(m_held[i])->m_children) m_held.push_back(child);
    for (DBObject* object : m_held) object->retain();
}

Bone::SubtreeHold::~SubtreeHold() {
    for (auto it = m_held.rbegin(); it != m_held.rend(); ++it) (*it)->release();
}

void Bone::addChild(DBObject* child) {
    if (!child || child == this || (child->isBone() && static_cast<Bone*>(child)->contains(this))) {
        engine::printLog("Bone::addChild: a bone cannot take itself or an ancestor");
        return;
    }
    if (child->getParent() == this) return;
    SubtreeHold hold(child);  // leaving the old parent takes the child out of its armature
    // Even a move within one armature passes through a null armature here. The new parent is set
    // before setArmature, so the armature is told about the child when it already hangs in its new
    // place.
    if (Bone* old = child->getParent()) old->removeChild(child);
    m_children.push_back(child);
    child->setParent(this);
    child->setArmature(m_armature);
}

void Bone::removeChild(DBObject* child) {
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    // The child is unlinked before it leaves the armature, since that last call may drop its final
    // reference. A caller that needs the child afterwards must hold its own.
    m_children.erase(it);
    child->setParent(nullptr);
    child->setArmature(nullptr);
}

Slot* Bone::getSlot() const {
    for (DBObject* child : m_children)
        if (!child->isBone()) return static_cast<Slot*>(child);
    return nullptr;
}

Object* Bone::getDisplay() const {
    Slot* slot = getSlot();
    return slot ? slot->getDisplay() : nullptr;
}

void Bone::setDisplay(Object* display) {
    if (Slot* slot = getSlot()) slot->setDisplayValue(display);
}

Armature* Bone::getChildArmature() const {
    Slot* slot = getSlot();
    return slot ? slot->getChildArmature() : nullptr;
}

void Bone::setArmatureDisplay(Armature* armature) {
    Slot* slot = getSlot();
    if (!slot || !armature) return;
    slot->changeDisplay(-1);
    slot->setDisplayList({armature->getDisplay()}, {false});
    slot->holdArmature(armature);
    slot->changeDisplay(0);
}

void Bone::changeArmature(Armature* armature) {
    // The bone moves before its children, and each child bone repeats this for its own, so the
    // whole subtree follows.
    DBObject::changeArmature(armature);
    // Children follow; the copy survives children leaving the list meanwhile.
    std::vector<DBObject*> children = m_children;
    for (DBObject* child : children) child->setArmature(armature);
}

// The visibility and display index are not reset, so they keep their last values when no sample of
// this advance controls the display.
void Bone::beginBlend() {
    m_layer = Accumulator();
    m_sum = Accumulator();
    m_weightLeft = 1;
    m_displaySet = false;
    m_tween = m_sum.delta;
    m_tweenZOrder = 0;
    m_hasTweenColor = false;
}

void Bone::Accumulator::add(const Accumulator& o, float scale) {
    delta.x += o.delta.x * scale;
    delta.y += o.delta.y * scale;
    delta.skewX += o.delta.skewX * scale;
    delta.skewY += o.delta.skewY * scale;
    delta.scaleX += o.delta.scaleX * scale;
    delta.scaleY += o.delta.scaleY * scale;
    zOrder += o.zOrder * scale;
    if (o.hasColor) {
        hasColor = true;
        color.alphaOffset += o.color.alphaOffset * scale;
        color.redOffset += o.color.redOffset * scale;
        color.greenOffset += o.color.greenOffset * scale;
        color.blueOffset += o.color.blueOffset * scale;
        color.alphaMultiplier += o.color.alphaMultiplier * scale;
        color.redMultiplier += o.color.redMultiplier * scale;
        color.greenMultiplier += o.color.greenMultiplier * scale;
        color.blueMultiplier += o.color.blueMultiplier * scale;
    }
    weight += o.weight * scale;
}

void Bone::blendTransform(const DBTransform& delta, float zOrder, const ColorTransform* color, float weight) {
    // Written as a negation so that a NaN weight is dropped along with zero and negative ones.
    if (!(weight > 0)) return;
    Accumulator sample;
    sample.delta = delta;
    sample.zOrder = zOrder;
    sample.weight = 1;
    if (color) {
        sample.hasColor = true;
        sample.color = *color;
        shiftMultipliers(sample.color, -1);
    }
    m_layer.add(sample, weight);
}

void Bone::blendDisplay(bool visible, int displayIndex) {
    if (m_displaySet) return;
    m_displaySet = true;
    m_tweenVisible = visible;
    m_tweenDisplayIndex = displayIndex;
}

void Bone::endLayer() {
    if (m_layer.weight <= 0 || m_weightLeft <= 0) {
        m_layer = Accumulator();
        return;
    }
    // With weights 0.75 and then 0.5 in two layers, the first is taken whole and leaves 0.25; the
    // second gets share 0.5, adds 0.25 and leaves nothing for lower layers.
    float share = m_layer.weight > m_weightLeft ? m_weightLeft / m_layer.weight : 1;
    m_weightLeft -= m_layer.weight * share;
    m_sum.add(m_layer, share);
    m_layer = Accumulator();
    // The sum so far is the pose: what lower layers add comes on top of it.
    m_tween = m_sum.delta;
    m_tweenZOrder = m_sum.zOrder;
    m_hasTweenColor = m_sum.hasColor;
    if (m_sum.hasColor) {
        m_tweenColor = m_sum.color;
        // A multiplier of 0.5 at weight 0.5 was summed as -0.25 and becomes 0.75 here; missing
        // weight therefore counts as no change.
        shiftMultipliers(m_tweenColor, 1);
    }
}

void Bone::update() {
    DBTransform local = m_origin;
    local.x += m_tween.x;
    local.y += m_tween.y;
    local.skewX += m_tween.skewX;
    local.skewY += m_tween.skewY;
    // Scale deltas add rather than multiply: an origin of 1.5 with a tween of 0.5 gives 2.
    local.scaleX += m_tween.scaleX;
    local.scaleY += m_tween.scaleY;
    composeGlobal(local, m_fixedRotation, m_scaleMode != 0);
}

}  // namespace dbones
