/*
 * Decodes variable-length operands, with or without an end limit. The limited form only measures
 * the operand and then leaves the decoding to the other.
 */
#include "swf/vm/VU30.h"

#include <cstdint>

namespace swf {

int readVU30(int& out, const unsigned char* p) {
    uint32_t value = p[0];
    if (!(p[0] & 0x80)) {
        out = static_cast<int>(value);
        return 1;
    }
    // The mask clears the continuation bit of the byte before: 0x85 0x02 gives 5 | (2 << 7) = 261.
    value = (value & 0x7F) | (uint32_t(p[1]) << 7);
    if (!(p[1] & 0x80)) {
        out = static_cast<int>(value);
        return 2;
    }
    value = (value & 0x3FFF) | (uint32_t(p[2]) << 14);
    if (!(p[2] & 0x80)) {
        out = static_cast<int>(value);
        return 3;
    }
    value = (value & 0x1FFFFF) | (uint32_t(p[3]) << 21);
    if (!(p[3] & 0x80)) {
        out = static_cast<int>(value);
        return 4;
    }
    value = (value & 0xFFFFFFF) | (uint32_t(p[4]) << 28);
    out = static_cast<int>(value);
    return 5;
}

int readVU30(int& out, const unsigned char* p, const unsigned char* end) {
    // The operand's length is known from its continuation bits before any value is read.
    int length = 0;
    for (;;) {
        if (p + length >= end) {
            out = 0;
            return 0;
        }
        const bool more = (p[length] & 0x80) != 0;
        ++length;
        // A fifth byte ends the operand even if its continuation bit is set, matching the
        // unlimited decoder.
        if (!more || length == 5) break;
    }
    return readVU30(out, p);
}

}  // namespace swf
