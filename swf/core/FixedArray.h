#pragma once
// An array sized once: the first resize to a positive count allocates and
// default-constructs the elements; later resizes do nothing.

#include <new>

#include "swf/core/Memory.h"

namespace swf {

template <class T>
class fixed_array {
public:
    fixed_array() = default;
    fixed_array(const fixed_array&) = delete;
    fixed_array& operator=(const fixed_array&) = delete;
    ~fixed_array() {
        for (int i = 0; i < m_count; ++i) m_buffer[i].~T();
        free_internal(m_buffer, sizeof(T) * size_t(m_count));
    }

    void resize(int count) {
        if (count <= 0 || m_buffer) return;
        m_buffer = static_cast<T*>(malloc_internal(sizeof(T) * size_t(count), MemHint_None));
        m_count = count;
        for (int i = 0; i < count; ++i) new (&m_buffer[i]) T();
    }

    int size() const { return m_count; }
    T& operator[](int index) { return m_buffer[index]; }
    const T& operator[](int index) const { return m_buffer[index]; }

private:
    T* m_buffer = nullptr;
    int m_count = 0;
};

}  // namespace swf
