/*
 * Copies strings byte by byte within a stated room, checking the arguments before the first write.
 */
#include "swf/core/BoundedCopy.h"

namespace swf {

unsigned Strnlen_s(const char* text, unsigned size) {
    if (!text) return 0;
    // The terminator counts: "ab" gives 3 with size 8, but 2 with size 2.
    for (unsigned i = 0; i < size; ++i) {
        if (text[i] == 0) return i + 1;
    }
    return size;
}

int Strcpy_s(char* destination, unsigned size, const char* source) {
    if (size == 0 || !destination || !source) return kCopyTooLong;
    for (unsigned i = 0; i < size; ++i) {
        destination[i] = source[i];
        if (source[i] == 0) return kCopyOk;
    }
    // Reached when no terminator fitted: "abc" with size 3 fills all three bytes, then becomes
    // empty.
    destination[0] = 0;
    return kCopyTooLong;
}

int Strncpy_s(char* destination, unsigned size, const char* source, unsigned count) {
    if (size < count || !destination || !source) return kCopyBadArguments;
    unsigned copied = 0;
    while (copied < count && source[copied] != 0) {
        destination[copied] = source[copied];
        ++copied;
    }
    if (copied < size) destination[copied] = 0;
    return kCopyOk;
}

}  // namespace swf
