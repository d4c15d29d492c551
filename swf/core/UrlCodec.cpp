/*
 * Converts URL text byte by byte. Both functions scan the C string up to its terminating zero,
 * build the result in a separate String and assign it back at the end, so the input stays intact
 * while it is read.
 */
#include "swf/core/UrlCodec.h"

#include <cstring>

namespace swf {

namespace {

bool mustEscape(unsigned char c) {
    if (c >= 0x80) return true;
    // strchr also matches the terminator of its list, so a zero byte is excluded first.
    return c != 0 && std::strchr("$&+,/:=?@ \"<>#%{}|\\^~[]`", c) != nullptr;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void encodeURL(String* text) {
    static const char kDigits[] = "0123456789abcdef";
    String result;
    for (const char* p = text->c_str(); *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (!mustEscape(c)) {
            result += char(c);
            continue;
        }
        result += '%';
        result += kDigits[c >> 4];
        result += kDigits[c & 15];
    }
    *text = result;
}

void decodeURL(String* text) {
    String result;
    const char* p = text->c_str();
    while (*p) {
        if (*p == '+') {
            result += ' ';
            ++p;
            continue;
        }
        // Testing p[1] before p[2] keeps the scan inside the string when it ends in "%" or "%4".
        if (*p == '%' && p[1] && p[2]) {
            const int high = hexValue(p[1]);
            const int low = hexValue(p[2]);
            if (high >= 0 && low >= 0) {
                // "%2f" gives 2 * 16 + 15 = 47, a slash.
                result += char(high * 16 + low);  // += drops a zero byte
                p += 3;
                continue;
            }
        }
        result += *p;
        ++p;
    }
    *text = result;
}

}  // namespace swf
