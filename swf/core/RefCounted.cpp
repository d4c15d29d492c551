/*
 * Ends an object when its last strong count goes, and tells weak pointers so through a proxy that
 * may outlive it.
 */
#include "swf/core/RefCounted.h"

namespace swf {

void WeakProxy::dropRef() {
    if (--count == 0) delete this;
}

RefCounted::~RefCounted() {
    if (m_weakProxy) {
        m_weakProxy->alive = false;
        m_weakProxy->dropRef();
    }
}

void RefCounted::dropRef() {
    if (--m_refCount != 0) return;
    // The virtual destructor runs the derived parts first; the block is freed separately.
    this->~RefCounted();
    free_internal(this, 0);
}

WeakProxy* RefCounted::getWeakProxy() const {
    if (!m_weakProxy) {
        m_weakProxy = new (MemHint_None) WeakProxy();
        // This count is the object's own, given back by the destructor or detachWeakProxy.
        m_weakProxy->addRef();
    }
    return m_weakProxy;
}

void RefCounted::detachWeakProxy() {
    if (!m_weakProxy) return;
    m_weakProxy->alive = false;
    m_weakProxy->dropRef();
    m_weakProxy = nullptr;
}

}  // namespace swf
