/*
 * Keeps values in a chain of nodes, adding after the last and taking from the first, so neither
 * step walks the chain. Nodes are built in raw memory and must be destroyed by hand before that
 * memory is given back.
 */
#pragma once
// First-in first-out list of singly linked nodes allocated through the player's allocator.

#include <new>

#include "swf/core/Memory.h"

namespace swf {

template <class T>
class queue {
public:
    queue() = default;
    queue(const queue&) = delete;
    queue& operator=(const queue&) = delete;
    ~queue() {
        while (m_count > 0) pop();
    }

    void push(const T& value) {
        Node* node = static_cast<Node*>(malloc_internal(sizeof(Node), MemHint_None));
        new (node) Node{value, nullptr};
        if (m_last)
            m_last->next = node;
        else
            m_first = node;
        m_last = node;
        ++m_count;
    }

    // The queue must not be empty.
    void pop() {
        Node* node = m_first;
        m_first = node->next;
        --m_count;
        // Popping the only node must clear m_last too, or the next push would write into freed
        // memory.
        if (node == m_last) m_last = nullptr;
        node->~Node();
        free_internal(node, sizeof(Node));
    }

    // Reads through m_first, which is null while the queue is empty.
    T& front() { return m_first->value; }
    const T& front() const { return m_first->value; }
    int size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }

private:
    struct Node {
        T value;
        Node* next;
    };

    Node* m_last = nullptr;
    Node* m_first = nullptr;
    int m_count = 0;
};

}  // namespace swf
