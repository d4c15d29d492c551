/*
 * Builds report lines in a fixed 512-byte buffer that cuts longer output, and strips trailing CR
 * and LF characters, reading a null text as empty.
 */
#include "tools/swfinfo/Text.h"

#include <cstdarg>
#include <cstdio>

namespace swfinfo {

std::string format(const char* fmt, ...) {
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

std::string withoutLineEnd(const char* text) {
    std::string line(text ? text : "");
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

}  // namespace swfinfo
