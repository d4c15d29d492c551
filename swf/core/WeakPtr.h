#pragma once
// Weak pointer to a reference-counted player object. It keeps the object's WeakProxy
// alive, never the object, and reads as null once the object has been destroyed.

#include "swf/core/RefCounted.h"

namespace swf {

// Holds one count on a WeakProxy.
class smart_ptr_proxy {
public:
    smart_ptr_proxy() = default;
    explicit smart_ptr_proxy(WeakProxy* proxy) { set_ref(proxy); }
    smart_ptr_proxy(const smart_ptr_proxy& other) { set_ref(other.m_proxy); }
    ~smart_ptr_proxy() { set_ref(nullptr); }

    smart_ptr_proxy& operator=(const smart_ptr_proxy& other) {
        set_ref(other.m_proxy);
        return *this;
    }

    void set_ref(WeakProxy* proxy) {
        if (proxy == m_proxy) return;
        if (m_proxy) m_proxy->dropRef();
        m_proxy = proxy;
        if (m_proxy) m_proxy->addRef();
    }

    WeakProxy* get_ptr() const { return m_proxy; }
    bool isAlive() const { return m_proxy && m_proxy->alive; }

private:
    WeakProxy* m_proxy = nullptr;
};

template <class T>
class weak_ptr {
public:
    weak_ptr() = default;
    weak_ptr(T* pointer) { operator=(pointer); }
    weak_ptr(const weak_ptr& other) : m_proxy(other.m_proxy), m_ptr(other.m_ptr) {}

    weak_ptr& operator=(T* pointer) {
        m_ptr = pointer;
        m_proxy.set_ref(pointer ? pointer->getWeakProxy() : nullptr);
        return *this;
    }
    // Copies proxy and pointer as they are, dead or alive.
    weak_ptr& operator=(const weak_ptr& other) {
        m_proxy = other.m_proxy;
        m_ptr = other.m_ptr;
        return *this;
    }

    // A pointer whose object died lets go of the proxy and becomes null.
    void check_proxy() const {
        if (m_ptr && !m_proxy.isAlive()) {
            m_proxy.set_ref(nullptr);
            m_ptr = nullptr;
        }
    }

    T* get_ptr() const {
        check_proxy();
        return m_ptr;
    }
    T* operator->() const { return get_ptr(); }
    T& operator*() const { return *get_ptr(); }
    operator T*() const { return get_ptr(); }

    // The proxy held, without checking it (tests and the collector look at it).
    WeakProxy* getProxy() const { return m_proxy.get_ptr(); }

private:
    mutable smart_ptr_proxy m_proxy;
    mutable T* m_ptr = nullptr;
};

}  // namespace swf
