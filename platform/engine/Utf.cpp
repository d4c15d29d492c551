/*
 * Converts between UTF-8 and UTF-16 one code point at a time and measures UTF-8 text by its lead
 * bytes. Both converters clear the output first and again on failure, so a caller never sees a
 * partly converted string. The two measuring functions do not validate; they only tell
 * continuation bytes from others.
 */
#include "platform/engine/Utf.h"

namespace engine {

bool utf8ToUtf16(const std::string& in, std::u16string& out) {
    out.clear();
    size_t i = 0, n = in.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        unsigned int cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.clear();
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n) {
                out.clear();
                return false;
            }
            unsigned char cc = static_cast<unsigned char>(in[i + k]);
            if ((cc & 0xC0) != 0x80) {
                out.clear();
                return false;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The smallest code point that needs each length, by number of extra bytes. An overlong
        // form is refused: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
        static const unsigned int kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.clear();
            return false;
        }
        // U+1F600 less 0x10000 is 0xF600; its upper ten bits are 0x3D and its lower ten 0x200,
        // giving D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += extra + 1;
    }
    return true;
}

bool utf16ToUtf8(const std::u16string& in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        unsigned int cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate needs a low one right after it; the size test comes first, so the
            // end of the text is not overrun.
            if (i + 1 >= in.size() || in[i + 1] < 0xDC00 || in[i + 1] > 0xDFFF) {
                out.clear();
                return false;
            }
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            // The low surrogate is used up here; otherwise the next round would meet it alone and
            // fail.
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            out.clear();
            return false;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // U+20AC becomes E2 82 AC: four bits in the lead byte, then six in each continuation
            // byte.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return true;
}

size_t utf8CharCount(const char* text, size_t length) {
    size_t count = 0;
    for (size_t i = 0; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
    return count;
}

size_t utf8LastCharLength(const std::string& text) {
    size_t n = text.size();
    if (n == 0) return 0;
    // Walks back from the last byte until a lead byte is included: C3 A9 gives 2. Text made only
    // of continuation bytes gives its full size.
    size_t length = 1;
    while (length < n && (static_cast<unsigned char>(text[n - length]) & 0xC0) == 0x80) ++length;
    return length;
}

}  // namespace engine
