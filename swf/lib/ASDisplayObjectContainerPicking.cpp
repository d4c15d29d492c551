// Containers under a touch: the world 4x4 transform, the 3D bounding box, the point test
// and the picking of the topmost display object (2D, or through the plane of a container
// in 3D mode, whose transform the root's hit-test stack carries down to the children).

#include "swf/core/BoundingBox.h"
#include "swf/core/Point.h"
#include "swf/core/Rect.h"
#include "swf/core/StackArray.h"
#include "swf/core/Transform.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASDisplayObjectContainer.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"

namespace swf {

namespace {

bool isAS3(const Character* character) {
    Player* player = character->getPlayer();
    return player && player->isAS3();
}

}  // namespace

// A character that has no custom data at all is treated as 2D.
bool ASDisplayObjectContainer::is3D(const Character* character) {
    return character->getCustom() && character->getCustom()->m_3d;
}

// Collects the chain from the object up to its outermost ancestor, then multiplies from the far
// end of the array. The outermost transform comes first and the object's own last, because each
// postMultiply() nests the next level inside those before it. A null object gives the identity.
void ASDisplayObjectContainer::getWorldTransform(Character* object, Transform& transform) {
    transform.setIdentity();
    stack_array<Character*, 32> chain(0);
    for (Character* c = object; c; c = c->getParent()) chain.push_back(c);
    for (int i = chain.size() - 1; i >= 0; --i) {
        Character* c = chain[i];
        Transform local;
        // Only a container in 3D mode has its getTransform() used; everything else contributes its
        // 2D matrix, lifted to a 4x4 transform.
        if (is3D(c) && c->is(AS_DISPLAY_OBJECT_CONTAINER))
            static_cast<ASDisplayObjectContainer*>(c)->getTransform(local);
        else
            local = Transform(c->getMatrix());
        transform.postMultiply(local);
    }
}

// The transform passed in is the parent's. The container appends its own and hands the product to
// its visible children, which extend the box. The box is not reset here, so its starting state is
// up to the caller.
void ASDisplayObjectContainer::getBoundingBox(const Transform& transform, BoundingBox* box) {
    if (!box) return;
    Transform own;
    getTransform(own);
    Transform inner = transform;
    inner.postMultiply(own);
    for (int i = 0; i < m_list.size(); ++i) {
        Character* child = m_list.getCharacter(i);
        if (child->isVisible()) child->getBoundingBox(inner, box);
    }
}

// Without shapeFlag, x and y are world coordinates tested against the bounding rectangle, edges
// included, whether or not the container is visible. With it they are in the parent's coordinates
// and the visible children decide.
bool ASDisplayObjectContainer::hitTest(float x, float y, bool shapeFlag) {
    if (!shapeFlag) {
        Rect bound;
        getBound(&bound);
        // Nothing to draw: no point lies inside.
        if (bound.m_x_min > bound.m_x_max || bound.m_y_min > bound.m_y_max) return false;
        if (Character* parent = getParent()) parent->getWorldMatrix().transform(&bound);
        return bound.m_x_min <= x && x <= bound.m_x_max && bound.m_y_min <= y && y <= bound.m_y_max;
    }
    if (!isVisible()) return false;
    Point local;
    // Children expect this container's own coordinates. If the matrix only moves by (100, 50), the
    // point (130, 60) is passed on as (30, 10).
    getMatrix().transformByInverse(&local, Point(x, y));
    for (int i = 0; i < m_list.size(); ++i) {
        Character* child = m_list.getCharacter(i);
        if (child->isVisible() && child->hitTest(local.m_x, local.m_y, true)) return true;
    }
    return false;
}

// Brings the point into the container's coordinates, by the inverse matrix in 2D or by meeting the
// ray with the container's plane in 3D. A false result means no child can be hit, but *pushed may
// still be true, and the caller must then pop the hit-test stack.
bool ASDisplayObjectContainer::toLocalPoint(const Point& point, const line3d& ray, Point* local, bool* pushed) {
    *pushed = false;
    if (!is3D(this)) {
        getMatrix().transformByInverse(local, point);
        return true;
    }
    Root* root = getRoot();
    TransformStack* stack = root ? &root->getHitTestStack() : nullptr;
    Transform transform;
    if (stack && stack->size() > 0) {
        stack->getCompositeTransform(transform);
    } else if (Character* parent = getParent()) {
        transform = Transform(parent->getWorldMatrix());
    }
    Transform own;
    getTransform(own);
    transform.postMultiply(own);
    // The push comes before the intersection, so that 3D children find the composite transform of
    // this container on the stack.
    if (stack) {
        stack->pushTransform(transform, this);
        *pushed = true;
    }

    const vector3df direction(ray.end.x - ray.start.x, ray.end.y - ray.start.y, ray.end.z - ray.start.z);
    // A ray along the plane meets none of the children, nor do the children of a
    // flattened container (a scale of 0).
    vector3df mapped;
    if (!transform.intersectLocalPlane(ray.start, direction, &mapped)) return false;
    *local = Point(mapped.x, mapped.y);
    return true;
}

Character* ASDisplayObjectContainer::getTopmostMouseEntity(const Point& point, const line3d& ray) {
    if (!isVisible()) return nullptr;
    Point local;
    bool pushed = false;
    const bool reached = toLocalPoint(point, ray, &local, &pushed);

    Character* last = nullptr;
    Character* handler = nullptr;
    bool anyHit = false;
    // Runs from the end of the list, which counts as topmost. An unreached plane starts the index
    // at -1, so no child is asked and the result is null.
    for (int i = reached ? m_list.size() - 1 : -1; i >= 0; --i) {
        Character* child = m_list.getCharacter(i);
        if (!child || !child->isVisible()) continue;
        last = child->getTopmostMouseEntity(local, ray);
        // A hit that cannot handle the mouse does not end the search; a lower sibling may still
        // supply a handler.
        if (last && last->canHandleMouseEvent()) {
            handler = last;
            break;
        }
        if (last) anyHit = true;
        // A hit zone covers everything below it.
        if (child->getName() == "hitzone") break;
    }
    // The transform must stay on the stack while the children are searched. The loop leaves by
    // break and not by return, so each push is matched here.
    if (pushed) getRoot()->getHitTestStack().popTransform();

    if (isAS3(this)) {
        if (last && !m_mouseChildren) return this;
        if (handler) return handler;
    }
    // Outside AS3 a container that handles the mouse itself takes the event even from a child that
    // could handle it. In AS3 such a child has already been returned above.
    if ((anyHit || handler) && canHandleMouseEvent()) return this;
    return handler ? handler : last;
}

}  // namespace swf
