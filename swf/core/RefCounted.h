#pragma once
// Base of every shared player object: an intrusive reference count that starts at 0 (a
// new object belongs to nobody until the first strong pointer takes it) and a weak proxy
// made on first demand. Single-threaded: nothing here is atomic.

#include "swf/core/Memory.h"

namespace swf {

// Shared by an object and every weak pointer to it. The object counts as one holder
// while it lives; the last holder to let go frees the proxy.
struct WeakProxy {
    SWF_PLAYER_ALLOCATED

    int count = 0;
    bool alive = true;

    void addRef() { ++count; }
    void dropRef();
};

class RefCounted {
public:
    SWF_PLAYER_ALLOCATED

    RefCounted() = default;
    // A copy is a new object: owned by nobody, with no proxy of its own.
    RefCounted(const RefCounted&) {}
    RefCounted& operator=(const RefCounted&) { return *this; }
    virtual ~RefCounted();

    void addRef() const { ++m_refCount; }
    // At exactly 0 the object is destroyed and its block freed; below 0 nothing happens.
    virtual void dropRef();

    int getRefCount() const { return m_refCount; }
    WeakProxy* getWeakProxy() const;
    // Earlier weak pointers read as null from now on; the next getWeakProxy makes a new one.
    void detachWeakProxy();

protected:
    // For dropRef overrides that dispose of the object in their own way: one count less,
    // true when it reached exactly 0.
    bool releaseReference() const { return --m_refCount == 0; }

private:
    mutable int m_refCount = 0;
    mutable WeakProxy* m_weakProxy = nullptr;
};

}  // namespace swf
