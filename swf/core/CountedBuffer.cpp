/*
 * Allocates shared blocks with a count of 0 and destroys them when the last reference drops.
 */
#include "swf/core/CountedBuffer.h"

#include <new>

namespace swf {

void counted_buffer::dropRef() {
    if (--refCount != 0) return;
    dictionary.resize(0);
    dictionary.reserve(0);
    destruct(this);
}

counted_buffer* newCountedBuffer() {
    return new (malloc_internal(sizeof(counted_buffer), MemHint_None)) counted_buffer();
}

}  // namespace swf
