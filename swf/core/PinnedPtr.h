#pragma once
// Strong pointer that also pins its script object (ASObject::pin): what a definition or
// another piece of native data keeps of the heap, and the collector's marking would not
// reach otherwise, stays a root of the collector for as long as it is held. T is an
// ASObject or derived from one; the class needs its full declaration where it is used.

#include "swf/core/SmartPtr.h"

namespace swf {

template <class T>
class pinned_ptr {
public:
    pinned_ptr() = default;
    pinned_ptr(const pinned_ptr&) = delete;
    pinned_ptr& operator=(const pinned_ptr&) = delete;
    ~pinned_ptr() { reset(nullptr); }

    pinned_ptr& operator=(T* pointer) {
        reset(pointer);
        return *this;
    }

    // The new target is pinned before the old one lets go.
    void reset(T* pointer) {
        T* old = m_ptr.get_ptr();
        if (pointer == old) return;
        if (pointer) pointer->pin();
        if (old) old->unpin();
        m_ptr = pointer;
    }

    T* get_ptr() const { return m_ptr.get_ptr(); }
    T* operator->() const { return m_ptr.get_ptr(); }
    explicit operator bool() const { return m_ptr.get_ptr() != nullptr; }

private:
    smart_ptr<T> m_ptr;
};

}  // namespace swf
