/*
 * Keeps an ordered list of children and carries the collector's mark, frame advance, world matrix
 * and colour updates through it, own part first and children after. Bounds are built from the
 * children's and cached until the geometry flag is raised. Placement runs script listeners while
 * the tree is changing, so addChild holds its objects and checks parent, list and ancestry again
 * after the removal from the old parent. 3D mode is a flag in each object's Custom record;
 * setTransform and updateChildTransform work together to keep the containers between two 3D ones
 * flagged as well.
 */
#include "swf/lib/ASDisplayObjectContainer.h"

#include <cfloat>

#include "swf/core/Log.h"
#include "swf/core/Quaternion.h"
#include "swf/core/Transform.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/PlacementBudget.h"
#include "swf/runtime/PlayerLimits.h"

namespace swf {

namespace {

void postRotate(Transform& transform, float degrees, float x, float y, float z) {
    Quaternion q;
    q.setAngleAxis(degrees, x, y, z);
    transform.postRotateQuat(q.x, q.y, q.z, q.w);
}

// The 3D value of a member, or null for the other members.
float* threeDValue(Character::Custom* custom, as_standard_member member) {
    // Callers dereference the result unchecked, which holds only because they call it from the
    // same three cases listed here.
    switch (member) {
        case M_Z:
            return &custom->m_z;
        case M_XROTATION:
            return &custom->m_xRotation;
        case M_YROTATION:
            return &custom->m_yRotation;
        default:
            return nullptr;
    }
}

}  // namespace

ASDisplayObjectContainer::ASDisplayObjectContainer(Player* player, Character* parent, int id, int classType)
    : Character(player, parent, id, classType) {}

ASDisplayObjectContainer::~ASDisplayObjectContainer() = default;

// asContainer and the script natives cast on this answer, so the container id must be claimed only
// by objects of this class.
bool ASDisplayObjectContainer::is(int typeId) const {
    return typeId == AS_DISPLAY_OBJECT_CONTAINER || Character::is(typeId);
}

bool ASDisplayObjectContainer::getStandardMember(as_standard_member member, ASValue* result) {
    switch (member) {
        case M_NUMCHILDREN:
            result->setDouble(m_list.size());
            return true;
        case M_MOUSECHILDREN:
            result->setBool(m_mouseChildren);
            return true;
        case M_Z:
        case M_XROTATION:
        case M_YROTATION:
            // Even a read enters 3D mode. The call must come first because it creates the Custom
            // record that getCustom() then returns.
            setTransform();
            result->setDouble(*threeDValue(getCustom(), member));
            return true;
        default:
            return Character::getStandardMember(member, result);
    }
}

bool ASDisplayObjectContainer::setStandardMember(as_standard_member member, const ASValue& value) {
    switch (member) {
        // The write counts as handled and its value is dropped, so it never reaches Character.
        case M_NUMCHILDREN:
            return true;
        case M_MOUSECHILDREN:
            m_mouseChildren = value.toBool();
            return true;
        case M_Z:
        case M_XROTATION:
        case M_YROTATION:
            setTransform();
            *threeDValue(getCustom(), member) = static_cast<float>(value.toNumber());
            // setTransform returns early for a container already in 3D mode, so the new value has
            // to mark the matrix itself.
            setWorldMatrixStale();
            return true;
        default:
            return Character::setStandardMember(member, value);
    }
}

void ASDisplayObjectContainer::clearRefs(int epoch) {
    Character::clearRefs(epoch);
    for (int i = 0; i < m_list.size(); ++i) m_list.getCharacter(i)->clearRefs(epoch);
}

void ASDisplayObjectContainer::thisAlive() {
    // Stops when beginMark refuses. The children are marked before endMark, while this container's
    // own mark is still open.
    if (!beginMark()) return;
    markReferences();
    markListeners();
    markChildren();
    endMark();
}

void ASDisplayObjectContainer::markChildren() {
    for (int i = 0; i < m_list.size(); ++i) m_list.getCharacter(i)->thisAlive();
}

void ASDisplayObjectContainer::advance(float deltaSeconds) {
    Character::advance(deltaSeconds);
    // A child that still needs advancing keeps this container asking for the next advance as well.
    if (m_list.advance(deltaSeconds)) setNeedsAdvance(true);
}

void ASDisplayObjectContainer::updateWorldMatrix() {
    Character::updateWorldMatrix();
    for (int i = 0; i < m_list.size(); ++i) m_list.getCharacter(i)->updateWorldMatrix();
}

void ASDisplayObjectContainer::updateWorldCxForm() {
    Character::updateWorldCxForm();
    for (int i = 0; i < m_list.size(); ++i) m_list.getCharacter(i)->updateWorldCxForm();
}

void ASDisplayObjectContainer::getBound(Rect* bound) {
    if (!bound) return;
    if (!isGeometryChanged()) {
        *bound = m_cachedBound;
        return;
    }
    Rect result(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
    // The inverted rectangle is returned as it is, and the geometry flag stays raised, so nothing
    // is cached for an empty list.
    if (m_list.size() == 0) {
        *bound = result;
        return;
    }
    for (int i = 0; i < m_list.size(); ++i) {
        Rect child;
        m_list.getCharacter(i)->getBound(&child);
        // Skips children without area, including the inverted rectangle of an empty container,
        // whose huge limits must not go through the matrix. The negated test drops NaN sizes too.
        if (!(child.width() > 0 && child.height() > 0)) continue;
        // The child's bound already includes its own matrix; this one takes it on to the parent's
        // coordinates. A child spanning 0 to 10 in x, under a shift of 5, adds 5 to 15.
        getMatrix().transform(&child);
        result.expand_to_rect(child);
    }
    m_cachedBound = result;
    setGeometryChanged(false);
    *bound = result;
}

void ASDisplayObjectContainer::removeDisplayObject(Character* child) {
    // The "removed" listeners may drop the last outside reference to this container while its list
    // is still at work.
    smart_ptr<Character> hold(this);
    invalidateRenderCache();
    m_list.removeDisplayObject(child);
}

void ASDisplayObjectContainer::clearDisplayObjects() { m_list.clear(); }

void ASDisplayObjectContainer::getTransform(Transform& transform) const {
    transform = Transform(getMatrix());
    const Custom* custom = getCustom();
    // The record alone decides, not the 3D flag: one made by the camera sort also has its z and
    // rotations read here.
    if (!custom) return;
    transform.at(2, 3) = custom->m_z;
    // Rotations do not commute, so y before x must stay in this order.
    if (custom->m_yRotation != 0) postRotate(transform, custom->m_yRotation, 0, 1, 0);
    if (custom->m_xRotation != 0) postRotate(transform, custom->m_xRotation, 1, 0, 0);
}

namespace {

ASDisplayObjectContainer* asContainer(Character* character) {
    return character && character->is(AS_DISPLAY_OBJECT_CONTAINER) ? static_cast<ASDisplayObjectContainer*>(character)
                                                                    : nullptr;
}

}  // namespace

void ASDisplayObjectContainer::setTransform() {
    Custom* custom = getOrCreateCustom();
    // Makes repeated calls cheap, and is the reason updateChildTransform clears the flag before it
    // calls here.
    if (custom->m_3d) return;
    custom->m_3d = true;
    setWorldMatrixStale();
    ASDisplayObjectContainer* ancestor3D = nullptr;
    // Tells the ancestors up to and including the nearest 3D one. With none found, they all learn
    // of it but stay 2D.
    for (ASDisplayObjectContainer* up = asContainer(getParent()); up; up = asContainer(up->getParent())) {
        up->m_3dBelow = true;
        if (is3D(up)) {
            ancestor3D = up;
            break;
        }
    }
    if (ancestor3D) {
        // Closes the gap. With A in 3D mode above B above C, a call on C flags B, so the 3D chain
        // from A to C is unbroken.
        for (Character* between = getParent(); between && between != ancestor3D; between = between->getParent())
            between->getOrCreateCustom()->m_3d = true;
    }
    // Containers below may have entered 3D mode while this one was still 2D, which left those in
    // between unflagged; they are run again now.
    if (m_3dBelow) updateChildTransform();
}

void ASDisplayObjectContainer::updateChildTransform() {
    for (int i = 0; i < m_list.size(); ++i) {
        ASDisplayObjectContainer* child = asContainer(m_list.getCharacter(i));
        if (!child) continue;
        if (is3D(child)) {
            // Without this reset setTransform would return at once and flag nothing in between.
            child->getCustom()->m_3d = false;
            child->setTransform();
            // With 3D containers below it, that went through its children already.
            if (child->m_3dBelow) continue;
        }
        // Reached for 2D containers too, since a 3D one may sit deeper under them.
        child->updateChildTransform();
    }
}

bool ASDisplayObjectContainer::wouldMakeCycle(const Character* child) const {
    // Starts at this container itself, so adding it to itself is caught as well as adding an
    // ancestor.
    for (const Character* c = this; c; c = c->getParent()) {
        if (c == child) return true;
    }
    return false;
}

bool ASDisplayObjectContainer::isListedInParent(Character* child) {
    Character* parent = child->getParent();
    return parent && parent->is(AS_DISPLAY_OBJECT_CONTAINER) &&
           static_cast<ASDisplayObjectContainer*>(parent)->m_list.getIndexOf(child) >= 0;
}

int ASDisplayObjectContainer::addChild(Character* child) {
    if (!child) return -1;
    const int index = m_list.getIndexOf(child);
    // Returns before any removal or budget check, so adding a child again runs no listeners.
    if (index >= 0) return index;
    if (wouldMakeCycle(child)) {
        logError("error: addChild() -- a display object can't be added to itself or to one of its children\n");
        return -1;
    }
    // The old parent's list may own the last reference to the child, and listeners may release
    // either object.
    smart_ptr<Character> hold(child);
    smart_ptr<Character> self(this);
    PlacementBudget budget;
    if (!PlacementBudget::hasRoom("addChild", child->getId())) return -1;
    String object("'");
    object += child->getName();
    object += "'";
    // The last check that can refuse before the child leaves its old parent: up to here a refused
    // child stays where it was.
    if (!allowsChild(this, treeHeight(child, PlayerLimits::kMaxClipNesting + 1), 0, "addChild()", object.c_str()))
        return -1;
    if (Character* oldParent = child->getParent()) {
        // Runs listeners, so what was checked above may no longer hold. If they put the child into
        // this container, its index here is the answer; if elsewhere, the lookup gives -1.
        oldParent->removeDisplayObject(child);
        // The "removed" listeners may have placed it again (or its removal was under
        // way already), or made this container its descendant. A parent link without
        // an entry in that parent's list is let go.
        if (isListedInParent(child)) return m_list.getIndexOf(child);
        if (wouldMakeCycle(child)) return -1;
    }
    // The placement goes into the child's own records before "added", so that the
    // listeners see it and what they change stays.
    child->setMatrix(Matrix(child->getMatrix()));
    child->setCxForm(CxForm(child->getCxForm()));
    child->setEffect(Effect(child->getEffect()));
    // Set before the child enters the list, so that "added" listeners already see the new parent.
    child->setParent(this);
    m_list.addOnTop(child, child->getCxFormPointer(), child->getMatrixPointer(), child->getEffectPointer(), 1.0f);
    // Counted only after a placement; the refusals above cost nothing.
    PlacementBudget::count();
    child->invalidateRenderCache();
    child->notifyNeedAdvance();
    // Looked up afresh because "added" listeners may have moved the child or taken it out, which
    // gives -1.
    return m_list.getIndexOf(child);
}

int ASDisplayObjectContainer::addChildAt(Character* child, int index) {
    if (!child) return -1;
    smart_ptr<Character> hold(child);
    // The result is not needed: a refused child is missing from the list below, and one already
    // here is simply moved.
    addChild(child);
    // Found again: the "added" listeners may have moved it.
    const int current = m_list.getIndexOf(child);
    if (current < 0) return -1;
    // With three children and index 7, a new child stays on top and the answer is 3.
    if (!m_list.moveToIndex(child, index)) return current;
    return index;
}

// Does not check that the child is in this list; the script natives do so before they call.
void ASDisplayObjectContainer::removeChild(Character* child) { removeDisplayObject(child); }

Character* ASDisplayObjectContainer::getChildByName(const char* name) const {
    // Null becomes an empty name, so no String is built from a null pointer.
    return m_list.getCharacterByName(String(name ? name : ""));
}

}  // namespace swf
