#pragma once
// The player's growable array. Elements are contiguous and are relocated with plain byte
// copies when the buffer moves, so element types must not point into themselves. The
// capacity grows to 1.5 times the needed size when it is exceeded and never shrinks
// except through reserve.
//
// A fixed-buffer array works on caller memory (usually on the stack). Asked to hold more
// than that memory, it moves its elements to a heap buffer instead of writing past it.

#include <climits>
#include <cstring>
#include <new>

#include "swf/core/Memory.h"

namespace swf {

template <class T>
class array {
public:
    array() = default;
    array(const array& other) {
        resize(other.m_size);
        for (int i = 0; i < m_size; ++i) m_buffer[i] = other.m_buffer[i];
    }
    ~array() {
        resize(0);
        if (!m_fixedBuffer) reserve(0);
    }

    array& operator=(const array& other) {
        if (this == &other) return *this;
        resize(other.m_size);
        for (int i = 0; i < m_size; ++i) m_buffer[i] = other.m_buffer[i];
        return *this;
    }

    int size() const { return m_size; }
    int capacity() const { return m_capacity; }
    bool isFixedBuffer() const { return m_fixedBuffer; }

    T& operator[](int index) { return m_buffer[index]; }
    const T& operator[](int index) const { return m_buffer[index]; }
    T& back() { return m_buffer[m_size - 1]; }
    const T& back() const { return m_buffer[m_size - 1]; }
    T* data() { return m_buffer; }
    const T* data() const { return m_buffer; }
    T* begin() { return m_buffer; }
    T* end() { return m_buffer + m_size; }
    const T* begin() const { return m_buffer; }
    const T* end() const { return m_buffer + m_size; }

    // Points the array at caller memory of `capacity` elements; the array must be empty
    // and own no buffer.
    void setFixedBuffer(T* buffer, int capacity) {
        m_buffer = buffer;
        m_capacity = capacity;
        m_fixedBuffer = true;
    }

    // Sets the capacity without constructing or destroying anything; 0 frees the buffer.
    // Does nothing on a fixed buffer.
    void reserve(int count) {
        if (m_fixedBuffer) return;
        if (count <= 0) {
            free_internal(m_buffer, sizeof(T) * m_capacity);
            m_buffer = nullptr;
            m_capacity = 0;
            return;
        }
        m_buffer = static_cast<T*>(realloc_internal(m_buffer, sizeof(T) * size_t(count),
                                                    sizeof(T) * size_t(m_capacity), MemHint_None));
        m_capacity = count;
    }

    // Destroys the elements past `count` in increasing order, grows when needed and
    // default-constructs the new ones. Shrinking keeps the capacity.
    void resize(int count) {
        if (count < 0) count = 0;
        for (int i = count; i < m_size; ++i) m_buffer[i].~T();
        if (count != 0 && count > m_capacity) grow(count);
        for (int i = m_size; i < count; ++i) new (&m_buffer[i]) T();
        m_size = count;
    }

    void push_back(const T& value) {
        const int newSize = m_size + 1;
        if (newSize > m_capacity) {
            if (contains(&value)) {
                T copy(value);
                grow(newSize);
                new (&m_buffer[m_size]) T(copy);
                m_size = newSize;
                return;
            }
            grow(newSize);
        }
        new (&m_buffer[m_size]) T(value);
        m_size = newSize;
    }

    // Removes one element; the rest keep their order and the capacity stays.
    void remove(int index) {
        if (m_size == 1) {
            resize(0);
            return;
        }
        m_buffer[index].~T();
        std::memmove(static_cast<void*>(&m_buffer[index]), &m_buffer[index + 1],
                     sizeof(T) * size_t(m_size - index - 1));
        --m_size;
    }

    // Inserting at size() appends.
    void insert(int index, const T& value) {
        if (contains(&value)) {
            T copy(value);
            insert(index, copy);
            return;
        }
        resize(m_size + 1);
        const int last = m_size - 1;
        if (index < last) {
            // The freshly made last element is overwritten without being destroyed.
            std::memmove(static_cast<void*>(&m_buffer[index + 1]), &m_buffer[index],
                         sizeof(T) * size_t(last - index));
        } else {
            m_buffer[index].~T();
        }
        new (&m_buffer[index]) T(value);
    }

private:
    bool contains(const T* element) const {
        return m_size > 0 && element >= m_buffer && element < m_buffer + m_size;
    }

    void grow(int needed) {
        long long target = needed + (long long)(needed / 2);
        if (target > INT_MAX) target = INT_MAX;
        const int newCapacity = static_cast<int>(target);
        if (!m_fixedBuffer) {
            reserve(newCapacity);
            return;
        }
        T* heap = static_cast<T*>(malloc_internal(sizeof(T) * size_t(newCapacity), MemHint_None));
        if (m_size > 0) std::memcpy(static_cast<void*>(heap), m_buffer, sizeof(T) * size_t(m_size));
        m_buffer = heap;
        m_capacity = newCapacity;
        m_fixedBuffer = false;
    }

    T* m_buffer = nullptr;
    int m_size = 0;
    int m_capacity = 0;
    bool m_fixedBuffer = false;
};

}  // namespace swf
