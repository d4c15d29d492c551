// The drawing pass of containers (movie clips, the stage, loaders, models): the children
// in order, and around them the render cache, the filters' effect pass, the blend mode
// and the 3D transform with its camera-distance order.

#include <cfloat>

#include "swf/core/BoundingBox.h"
#include "swf/core/Finite.h"
#include "swf/core/Matrix.h"
#include "swf/core/Point.h"
#include "swf/core/Transform.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASDisplayObjectContainer.h"
#include "swf/render/RenderCache.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/RenderHandler.h"
#include "swf/runtime/Root.h"

namespace swf {

namespace {

// A blur of at most one pixel each way, or a displacement of scale 0, changes nothing.
bool needsEffectPass(const Effect& effect) {
    for (const Filter& filter : effect.m_filters) {
        switch (filter.m_kind) {
            case Filter::COLOR_MATRIX:
                return true;
            case Filter::BLUR:
                if (filter.m_blurX > 1.0f || filter.m_blurY > 1.0f) return true;
                break;
            case Filter::DISPLACEMENT_MAP:
                if (filter.m_displacement.scaleX != 0 || filter.m_displacement.scaleY != 0) return true;
                break;
            default:
                break;
        }
    }
    return false;
}

// Larger depth first.
bool isFartherFromCamera(const Character* a, const Character* b) {
    return a->getCustom()->m_depth > b->getCustom()->m_depth;
}

}  // namespace

void ASDisplayObjectContainer::display() {
    if (!isVisible()) return;
    const bool matrixChanged = isWorldMatrixStale();
    const bool cxformChanged = isWorldCxFormStale();
    updateMatrices();
    RenderCache* cache = getRenderCache();
    // A recording that left out some of the drawing would make the container vanish.
    if (isRenderCachingEnabled() && !matrixChanged && !cxformChanged && cache && !cache->isDirty() &&
        cache->isReplayable()) {
        if (RenderHandler* handler = getRenderHandler()) handler->draw(cache, nullptr);
        return;
    }
    if (m_list.size() > 0) displayChildren(matrixChanged, cxformChanged);
    if (hasDisplayCallback()) doDisplayCallback();
}

void ASDisplayObjectContainer::displayChildren(bool matrixChanged, bool cxformChanged) {
    smart_ptr<Character> hold(this);
    RenderHandler* handler = getRenderHandler();
    RenderCache* cache = nullptr;
    if (handler && isRenderCachingEnabled() && !handler->getRenderCache()) {
        cache = getRenderCache();
        if (!cache) {
            cache = new RenderCache();
            setRenderCache(cache);
        }
        cache->clear();
        handler->setRenderCache(cache);
    }

    const Effect& effect = getEffect();
    const bool effectPass = handler && needsEffectPass(effect);
    Player* player = getPlayer();
    const int blendMode = effect.m_blendMode;
    // Inside a blended container the children draw with its mode only.
    const bool blend = handler && player && blendMode != 0 && player->getBlendModes().size() == 0;
    const bool pushed = handler && is3D(this) && pushTransform3D();

    if (effectPass) {
        handler->beginEffect();
        m_list.display(matrixChanged, cxformChanged);
        // The effect may have changed under the children's scripts; read it again.
        handler->endEffect(getEffect(), getEffectRectangle());
    } else if (blend) {
        array<int>& modes = player->getBlendModes();
        modes.push_back(blendMode);
        handler->setBlendMode(blendMode);
        m_list.display(matrixChanged, cxformChanged);
        if (modes.size() > 0) modes.resize(modes.size() - 1);
        handler->setBlendMode(BlendMode::NORMAL);
    } else {
        m_list.display(matrixChanged, cxformChanged);
    }

    if (pushed) handler->popTransform();
    if (cache && handler->getRenderCache() == cache && getRenderCache() == cache) {
        cache->setDirty(false);
        handler->setRenderCache(nullptr);
    }
}

bool ASDisplayObjectContainer::pushTransform3D() {
    RenderHandler* handler = getRenderHandler();
    if (!handler) return false;
    Transform transform;
    if (handler->getTransformStack().size() > 0) {
        Character* pusher = handler->getTransformStack().getCompositeTransform(transform);
        // The pushed transform ends with the inverse of its pusher's world matrix.
        if (pusher) transform.postMultiply(Transform(pusher->getWorldMatrix()));
    } else if (Character* parent = getParent()) {
        transform = Transform(parent->getWorldMatrix());
    }
    Transform local;
    getTransform(local);
    transform.postMultiply(local);

    const Custom* custom = getCustom();
    if (custom && custom->m_cameraDistanceSort && m_list.size() >= 2) sortByCameraDistance(transform);

    Matrix inverseWorld;
    inverseWorld.setInverse(getWorldMatrix());
    transform.postMultiply(Transform(inverseWorld));
    handler->pushTransform(transform, this);
    return true;
}

void ASDisplayObjectContainer::sortByCameraDistance(const Transform& transform) {
    for (int i = 0; i < m_list.size(); ++i) {
        Character* child = m_list.getCharacter(i);
        Custom* custom = child->getOrCreateCustom();
        if (child->getClassType() != AS_SPRITE) continue;
        Transform childTransform = transform;
        Transform local;
        static_cast<ASDisplayObjectContainer*>(child)->getTransform(local);
        childTransform.postMultiply(local);
        Rect bound;
        child->getBound(&bound);
        Matrix inverse;
        inverse.setInverse(child->getMatrix());
        inverse.transform(&bound);
        vector3df first;
        vector3df last;
        childTransform.transform(&first, vector3df(bound.m_x_min, bound.m_y_min, 0));
        childTransform.transform(&last, vector3df(bound.m_x_max, bound.m_y_max, 0));
        // A child with nothing to draw has no place along the axis.
        custom->m_depth = infinite_to_zero((first.z + last.z) * 0.5f);
    }
    // Stable: children at one distance keep their order from frame to frame.
    m_list.sortStable(&isFartherFromCamera);
}

Rect ASDisplayObjectContainer::getEffectRectangle() {
    Transform world;
    if (Character* parent = getParent()) getWorldTransform(parent, world);
    BoundingBox box;
    getBoundingBox(world, &box);
    Rect rect(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
    if (box.m_minX > box.m_maxX || box.m_minY > box.m_maxY || box.m_minZ > box.m_maxZ) return rect;
    Root* root = getRoot();
    for (int corner = 0; corner < 8; ++corner) {
        const vector3df position(corner & 1 ? box.m_maxX : box.m_minX, corner & 2 ? box.m_maxY : box.m_minY,
                                 corner & 4 ? box.m_maxZ : box.m_minZ);
        Point projected(position.x, position.y);
        if (root) root->projectPosition(position, &projected);
        rect.expand_to_rect(Rect(projected.m_x, projected.m_x, projected.m_y, projected.m_y));
    }
    return rect;
}

}  // namespace swf
