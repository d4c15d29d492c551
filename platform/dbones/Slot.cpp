/*
 * Keeps a list of displays for one bone and shows the one at m_displayIndex through a bridge.
 * update pulls the wanted index, drawing order, visibility, pose and colour from the parent bone;
 * changeDisplay and setDisplay carry a switch on to the bridge. m_onStage says whether the display
 * belongs in the armature's container, so a new display or armature is attached only while it is
 * set. The slot releases a display only where m_owned says so, and keeps armatures given to
 * holdArmature retained until the list is replaced or the slot ends.
 */
#include "platform/dbones/Slot.h"

#include <algorithm>

#include "Classes/ObjectPool.h"
#include "platform/dbones/Armature.h"
#include "platform/dbones/Bone.h"
#include "platform/dbones/DisplayNode.h"
#include "platform/dbones/IDisplayBridge.h"
#include "platform/dbones/SlotData.h"

namespace dbones {

Slot* Slot::create(IDisplayBridge* bridge) { return CObjectPool<Slot>::shardeInstance().acquireObject(bridge); }

Slot::Slot(IDisplayBridge* bridge) : m_bridge(bridge) {}

Slot::~Slot() {
    // The bridge goes before the list, because releasing an owned display may end the node it
    // still points to.
    if (m_bridge) {
        m_bridge->removeDisplay();
        m_bridge->releaseObj();
    }
    releaseList();
    if (m_parent) m_parent->forgetChild(this);
}

void Slot::setData(const SlotData& data) {
    m_name = data.name;
    m_originZOrder = data.zOrder;
}

void Slot::setZOrder(float zOrder) {
    // The offset is what remains beside the data's and the animation's share: 5 with an origin of
    // 2 and a tween of 1 stores 2.
    m_offsetZOrder = zOrder - m_originZOrder - m_tweenZOrder;
    if (m_armature) m_armature->setSlotsZOrderChanged();
}

Object* Slot::getDisplay() const { return m_bridge ? m_bridge->getDisplay() : nullptr; }

void Slot::setDisplayValue(Object* display) {
    // With nothing selected the display goes to entry 0; the list is filled with nulls up to the
    // current index.
    if (m_displayIndex < 0) m_displayIndex = 0;
    size_t index = static_cast<size_t>(m_displayIndex);
    if (index >= m_displayList.size()) {
        m_displayList.resize(index + 1, nullptr);
        m_owned.resize(index + 1, false);
    }
    Object* old = m_displayList[index];
    bool oldOwned = m_owned[index];
    m_displayList[index] = display;
    m_owned[index] = false;
    setDisplay(display);
    // Released only after the bridge has let go of it.
    if (old && oldOwned && old != display) old->releaseObj();
}

void Slot::setDisplay(Object* display) {
    if (!m_bridge) return;
    auto* node = dynamic_cast<DisplayNode*>(display);
    m_childArmature = node ? node->getArmature() : nullptr;
    m_bridge->setDisplay(display);
    // The bridge replaces in place only if the old node had a parent; after an empty display the
    // new node must be attached here.
    if (m_onStage) addToContainer();
    m_bridge->setVisible(shownVisible());
    m_colorApplied = false;
}

void Slot::setChildArmature(Armature* armature) {
    // Held first, since an armature's own display does not keep it alive.
    if (armature) holdArmature(armature);
    setDisplayValue(armature ? armature->getDisplay() : nullptr);
}

void Slot::changeDisplay(int index) {
    if (!m_bridge) return;
    if (index < 0) {
        if (m_onStage) {
            m_onStage = false;
            m_bridge->removeDisplay();
        }
        m_displayIndex = -1;
        return;
    }
    // Comes before the index test: after setDisplayValue on an off-stage slot the index may
    // already match, and the display would not be attached.
    if (!m_onStage) {
        m_onStage = true;
        addToContainer();
    }
    if (index == m_displayIndex) return;
    int length = static_cast<int>(m_displayList.size());
    // An index past the end shows the last entry: 7 with three displays becomes 2. With an empty
    // list nothing is shown.
    if (length > 0 && index >= length) index = length - 1;
    m_displayIndex = index;
    setDisplay(index < length ? m_displayList[index] : nullptr);
}

void Slot::setDisplayList(const std::vector<Object*>& displays, const std::vector<bool>& owned) {
    if (m_bridge && m_onStage) {
        m_bridge->removeDisplay();
        m_onStage = false;
    }
    // The bridge holds a bare pointer, so it must forget the old display before anything is
    // released.
    if (m_bridge) m_bridge->setDisplay(nullptr);
    m_childArmature = nullptr;
    // The armatures held for the old list go once the new one is in place, so one that
    // stays in the list is not ended meanwhile.
    std::vector<Armature*> held;
    held.swap(m_heldArmatures);
    std::vector<Object*> oldList;
    std::vector<bool> oldOwned;
    oldList.swap(m_displayList);
    oldOwned.swap(m_owned);
    m_displayList = displays;
    m_owned = owned;
    // Missing flags count as not owned; releaseList relies on both lists having one length.
    m_owned.resize(m_displayList.size(), false);
    // Makes the next changeDisplay apply even for the index shown before.
    m_displayIndex = -1;
    for (size_t i = 0; i < oldList.size(); ++i)
        if (oldList[i] && oldOwned[i] && std::find(displays.begin(), displays.end(), oldList[i]) == displays.end())
            oldList[i]->releaseObj();
    for (Armature* a : held) a->release();
}

void Slot::holdArmature(Armature* armature) {
    armature->retain();
    m_heldArmatures.push_back(armature);
}

void Slot::setDisplayPoses(const std::vector<DBTransform>& poses) { m_poses = poses; }

void Slot::releaseList() {
    for (size_t i = 0; i < m_displayList.size(); ++i)
        if (m_displayList[i] && m_owned[i]) m_displayList[i]->releaseObj();
    m_displayList.clear();
    m_owned.clear();
    for (Armature* a : m_heldArmatures) a->release();
    m_heldArmatures.clear();
    m_childArmature = nullptr;
}

void Slot::setVisible(bool visible) {
    m_visible = visible;
    if (m_bridge) m_bridge->setVisible(shownVisible());
}

void Slot::changeArmature(Armature* armature) {
    // Taken out while the old armature is still set. m_onStage stays true, so a slot without an
    // armature reappears when it joins the next one.
    if (m_bridge && m_onStage) m_bridge->removeDisplay();
    DBObject::changeArmature(armature);
    if (m_armature) {
        m_armature->setSlotsZOrderChanged();
        if (m_onStage) addToContainer();
    }
}

void Slot::addToContainer() {
    if (m_armature && m_bridge) m_bridge->addDisplay(m_armature->getDisplay(), -1);
}

bool Slot::shownVisible() const {
    if (!m_visible) return false;
    if (!m_parent) return true;
    return m_parent->getVisible() && m_parent->getTweenVisible();
}

void Slot::update() {
    if (!m_parent || !m_bridge) return;
    int wanted = m_parent->getTweenDisplayIndex();
    // An uncontrolled index leaves a display chosen through changeDisplay in place.
    if (wanted != Bone::kDisplayUncontrolled && wanted != m_displayIndex) changeDisplay(wanted);
    float tweenZ = m_parent->getTweenZOrder();
    if (tweenZ != m_tweenZOrder) {
        m_tweenZOrder = tweenZ;
        if (m_armature) m_armature->setSlotsZOrderChanged();
    }
    m_bridge->setVisible(shownVisible());
    // With nothing shown the pose of entry 0 is used; an entry without a pose gets the default
    // transform.
    size_t index = m_displayIndex < 0 ? 0 : static_cast<size_t>(m_displayIndex);
    DBTransform pose = index < m_poses.size() ? m_poses[index] : DBTransform();
    composeGlobal(pose, false, true);
    m_bridge->updateTransform(m_globalMatrix, m_global);
    if (m_parent->hasTweenColor()) {
        m_bridge->updateColor(m_parent->getTweenColor());
        m_colorApplied = true;
    } else if (m_colorApplied) {
        // Written once when the bone's colour ends, to return the display to neutral; later
        // updates leave its colour alone.
        m_bridge->updateColor(ColorTransform());
        m_colorApplied = false;
    }
}

}  // namespace dbones
