#pragma once
// The player's growable array. Elements are contiguous and are relocated with plain byte
// copies when the buffer moves, so element types must not point into themselves. The
// capacity grows to 1.5 times the needed size when it is exceeded and never shrinks
// except through reserve.
//
// A fixed-buffer array works on caller memory (usually on the stack). Asked to hold more
// than that memory, it moves its elements to a heap buffer instead of writing past it.
//
// Counts often come from a movie: growth that cannot be had (more than INT_MAX elements,
// or more than the heap gives) is refused with false and leaves the array as it was.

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
    bool reserve(int count) {
        if (m_fixedBuffer) return false;
        if (count <= 0) {
            free_internal(m_buffer, sizeof(T) * m_capacity);
            m_buffer = nullptr;
            m_capacity = 0;
            return true;
        }
        void* block = try_realloc_internal(m_buffer, sizeof(T) * size_t(count), sizeof(T) * size_t(m_capacity));
        if (!block) return false;
        m_buffer = static_cast<T*>(block);
        m_capacity = count;
        return true;
    }

    // Destroys the elements past `count` in increasing order, grows when needed and
    // default-constructs the new ones. Shrinking keeps the capacity.
    bool resize(int count) {
        if (count < 0) count = 0;
        if (count > m_capacity && !grow(count)) return false;
        for (int i = count; i < m_size; ++i) m_buffer[i].~T();
        for (int i = m_size; i < count; ++i) new (&m_buffer[i]) T();
        m_size = count;
        return true;
    }

    bool push_back(const T& value) {
        if (m_size == INT_MAX) return false;
        const int newSize = m_size + 1;
        if (newSize > m_capacity) {
            if (contains(&value)) {
                T copy(value);
                if (!grow(newSize)) return false;
                new (&m_buffer[m_size]) T(copy);
                m_size = newSize;
                return true;
            }
            if (!grow(newSize)) return false;
        }
        new (&m_buffer[m_size]) T(value);
        m_size = newSize;
        return true;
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

    // Exchanges the contents of two heap-backed arrays without copying an element; false,
    // with both unchanged, when either works on a fixed buffer.
    bool swap(array& other) {
        if (m_fixedBuffer || other.m_fixedBuffer) return false;
        T* buffer = m_buffer;
        const int size = m_size;
        const int capacity = m_capacity;
        m_buffer = other.m_buffer;
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        other.m_buffer = buffer;
        other.m_size = size;
        other.m_capacity = capacity;
        return true;
    }

    // Inserting at size() appends.
    bool insert(int index, const T& value) {
        if (contains(&value)) {
            T copy(value);
            return insert(index, copy);
        }
        if (m_size == INT_MAX || !resize(m_size + 1)) return false;
        const int last = m_size - 1;
        if (index < last) {
            // The freshly made last element is overwritten without being destroyed.
            std::memmove(static_cast<void*>(&m_buffer[index + 1]), &m_buffer[index],
                         sizeof(T) * size_t(last - index));
        } else {
            m_buffer[index].~T();
        }
        new (&m_buffer[index]) T(value);
        return true;
    }

private:
    bool contains(const T* element) const {
        return m_size > 0 && element >= m_buffer && element < m_buffer + m_size;
    }

    // False, with the array unchanged, when the memory cannot be had.
    bool grow(int needed) {
        long long target = needed + (long long)(needed / 2);
        if (target > INT_MAX) target = INT_MAX;
        const int newCapacity = static_cast<int>(target);
        if (!m_fixedBuffer) {
            // Half as much again is a wish; exactly what is needed may still be had.
            return reserve(newCapacity) || (newCapacity > needed && reserve(needed));
        }
        T* heap = static_cast<T*>(try_malloc_internal(sizeof(T) * size_t(newCapacity)));
        if (!heap) return false;
        if (m_size > 0) std::memcpy(static_cast<void*>(heap), m_buffer, sizeof(T) * size_t(m_size));
        m_buffer = heap;
        m_capacity = newCapacity;
        m_fixedBuffer = false;
        return true;
    }

    T* m_buffer = nullptr;
    int m_size = 0;
    int m_capacity = 0;
    bool m_fixedBuffer = false;
};

}  // namespace swf
