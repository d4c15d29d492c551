#pragma once
// An array with an inline buffer of N elements. When the owner's largest expected count
// plus one fits in N the array starts on the inline buffer, otherwise it starts as an
// ordinary heap array. Outgrowing the inline buffer moves the elements to the heap.

#include "swf/core/Array.h"

namespace swf {

template <class T, int N>
struct StackArrayStorage {
    alignas(T) unsigned char inlineBuffer[sizeof(T) * N];
};

template <class T, int N>
class stack_array : private StackArrayStorage<T, N>, public array<T> {
public:
    explicit stack_array(int expectedMaxCount) : m_startsInline(expectedMaxCount + 1 <= N) {
        if (m_startsInline) this->setFixedBuffer(inlineElements(), N);
    }
    stack_array(const stack_array&) = delete;
    stack_array& operator=(const stack_array&) = delete;

    bool usesInlineBuffer() const { return this->data() == inlineElements(); }

    // Destroys the elements; a heap buffer is freed, the inline one kept.
    void clear() {
        this->resize(0);
        if (this->isFixedBuffer()) return;
        this->reserve(0);
        if (m_startsInline) this->setFixedBuffer(inlineElements(), N);
    }

private:
    T* inlineElements() { return reinterpret_cast<T*>(this->inlineBuffer); }
    const T* inlineElements() const { return reinterpret_cast<const T*>(this->inlineBuffer); }

    bool m_startsInline;
};

}  // namespace swf
