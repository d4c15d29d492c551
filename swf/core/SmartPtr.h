#pragma once
// Strong pointer to a reference-counted player object: holds one count on its target.

namespace swf {

template <class T>
class smart_ptr {
public:
    smart_ptr() = default;
    smart_ptr(T* pointer) : m_ptr(pointer) {
        if (m_ptr) m_ptr->addRef();
    }
    smart_ptr(const smart_ptr& other) : smart_ptr(other.m_ptr) {}
    template <class U>
    smart_ptr(const smart_ptr<U>& other) : smart_ptr(other.get_ptr()) {}
    ~smart_ptr() {
        if (m_ptr) m_ptr->dropRef();
    }

    smart_ptr& operator=(T* pointer) {
        set_ref(pointer);
        return *this;
    }
    smart_ptr& operator=(const smart_ptr& other) {
        set_ref(other.m_ptr);
        return *this;
    }

    // The old target is released before the new one is taken; assigning the pointer
    // already held changes no count.
    void set_ref(T* pointer) {
        if (pointer == m_ptr) return;
        if (m_ptr) m_ptr->dropRef();
        m_ptr = pointer;
        if (m_ptr) m_ptr->addRef();
    }

    T* get_ptr() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    operator T*() const { return m_ptr; }

private:
    T* m_ptr = nullptr;
};

}  // namespace swf
