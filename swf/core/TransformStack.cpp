/*
 * Keeps two parallel arrays that must grow and shrink together, so that their last entries belong
 * to the same push. Nothing is multiplied here: a caller that wants a combined transform has to
 * combine it before pushing.
 */
#include "swf/core/TransformStack.h"

namespace swf {

void TransformStack::pushTransform(const Transform& transform, Character* pusher) {
    m_transforms.push_back(transform);
    m_pushers.push_back(pusher);
}

void TransformStack::popTransform() {
    if (m_transforms.size() == 0) return;
    m_transforms.resize(m_transforms.size() - 1);
    m_pushers.resize(m_pushers.size() - 1);
}

Character* TransformStack::getCompositeTransform(Transform& out) const {
    if (m_transforms.size() == 0) {
        out.setIdentity();
        return nullptr;
    }
    out = m_transforms.back();
    return m_pushers.back();
}

void TransformStack::clear() {
    m_transforms.resize(0);
    m_pushers.resize(0);
}

}  // namespace swf
