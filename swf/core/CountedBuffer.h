#pragma once
// The reference-counted byte block that copies of one action block share, with the
// block's decoded constant dictionary. The count is plain (no virtual table).
//
// The dictionary holds the decoded constant pool and the string literals that Push
// actions interned, whose rewritten items refer to them by index. A pool decoded after
// literals were appended goes after them, so it never replaces what those items push:
// pool entry i is dictionary entry poolBase + i.

#include "swf/core/Array.h"
#include "swf/core/MemBuf.h"
#include "swf/core/String.h"

namespace swf {

struct counted_buffer {
    MemBuf buffer;
    int refCount = 0;
    array<const String*> dictionary;
    // Where the decoded pool starts in the dictionary, and the position of its
    // ConstantPool action in the body (-1 before one was decoded).
    int poolBase = 0;
    int poolPosition = -1;

    void addRef() { ++refCount; }
    // Destroys and frees the block when the count reaches 0.
    void dropRef();
};

class smart_ptr_counted_buffer {
public:
    smart_ptr_counted_buffer() = default;
    smart_ptr_counted_buffer(counted_buffer* block) { operator=(block); }
    smart_ptr_counted_buffer(const smart_ptr_counted_buffer& other) { operator=(other.m_ptr); }
    ~smart_ptr_counted_buffer() { operator=(nullptr); }

    smart_ptr_counted_buffer& operator=(counted_buffer* block) {
        if (block == m_ptr) return *this;
        if (m_ptr) m_ptr->dropRef();
        m_ptr = block;
        if (m_ptr) m_ptr->addRef();
        return *this;
    }
    smart_ptr_counted_buffer& operator=(const smart_ptr_counted_buffer& other) { return operator=(other.m_ptr); }

    counted_buffer* get_ptr() const { return m_ptr; }
    counted_buffer* operator->() const { return m_ptr; }

private:
    counted_buffer* m_ptr = nullptr;
};

// A new, empty block allocated through the player's allocator.
counted_buffer* newCountedBuffer();

}  // namespace swf
