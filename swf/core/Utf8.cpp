/*
 * Converts between UTF-8 bytes and code points one character at a time, including the old 5- and
 * 6-byte forms. The decoder moves the caller's cursor and the encoder the caller's index, so both
 * can be called in a loop over a text. Neither keeps any state between calls.
 */
#include "swf/core/Utf8.h"

namespace swf {

uint32_t decodeNextUnicodeCharacter(const char** cursor) {
    const unsigned char lead = static_cast<unsigned char>(**cursor);
    if (lead == 0) return 0;
    ++*cursor;
    if (lead < 0x80) return lead;

    int continuations;
    uint32_t code;
    // The number of leading one bits gives the sequence length; the mask keeps the payload bits of
    // the lead byte.
    if ((lead & 0xE0) == 0xC0) {
        continuations = 1;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        continuations = 2;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        continuations = 3;
        code = lead & 0x07;
    } else if ((lead & 0xFC) == 0xF8) {
        continuations = 4;
        code = lead & 0x03;
    } else if ((lead & 0xFE) == 0xFC) {
        continuations = 5;
        code = lead & 0x01;
    } else {
        return kReplacementCharacter;  // a stray continuation byte, 0xFE or 0xFF
    }

    for (int i = 0; i < continuations; ++i) {
        const unsigned char next = static_cast<unsigned char>(**cursor);
        // A terminator inside a sequence yields 0, as at the end of the text, and the cursor stays
        // on it.
        if (next == 0) return 0;
        if ((next & 0xC0) != 0x80) return kReplacementCharacter;
        ++*cursor;
        // E2 82 AC starts with 2, then becomes 0x82 and finally 0x20AC.
        code = (code << 6) | (next & 0x3F);
    }

    // Each length must hold a value too large for the next shorter one: C0 80 decodes to 0, which
    // is below 0x80 and so is replaced.
    switch (continuations) {
    case 1:
        return code >= 0x80 ? code : kReplacementCharacter;
    case 2:
        if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF)
            return kReplacementCharacter;
        return code;
    case 3:
        return code > 0xFFFF ? code : kReplacementCharacter;
    case 4:
        return code > 0x1FFFFF ? code : kReplacementCharacter;
    default:
        return code > 0x3FFFFFF ? code : kReplacementCharacter;
    }
}

// The buffer needs room for up to six bytes, as no size is checked. Surrogates are encoded like
// other values. 0x20AC is written as E2 82 AC.
void encodeUnicodeCharacter(char* buffer, int* index, uint32_t code) {
    int at = *index;
    auto put = [&](uint32_t byte) { buffer[at++] = static_cast<char>(byte); };
    if (code < 0x80) {
        put(code);
    } else if (code < 0x800) {
        put(0xC0 | (code >> 6));
        put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        put(0xE0 | (code >> 12));
        put(0x80 | ((code >> 6) & 0x3F));
        put(0x80 | (code & 0x3F));
    } else if (code < 0x200000) {
        put(0xF0 | (code >> 18));
        put(0x80 | ((code >> 12) & 0x3F));
        put(0x80 | ((code >> 6) & 0x3F));
        put(0x80 | (code & 0x3F));
    } else if (code < 0x4000000) {
        put(0xF8 | (code >> 24));
        put(0x80 | ((code >> 18) & 0x3F));
        put(0x80 | ((code >> 12) & 0x3F));
        put(0x80 | ((code >> 6) & 0x3F));
        put(0x80 | (code & 0x3F));
    } else if (code < 0x80000000u) {
        put(0xFC | (code >> 30));
        put(0x80 | ((code >> 24) & 0x3F));
        put(0x80 | ((code >> 18) & 0x3F));
        put(0x80 | ((code >> 12) & 0x3F));
        put(0x80 | ((code >> 6) & 0x3F));
        put(0x80 | (code & 0x3F));
    }
    *index = at;
}

}  // namespace swf
