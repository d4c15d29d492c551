/*
 * Formats into a stack buffer with vsnprintf and copies the result into a String, which is empty
 * when formatting fails.
 */
#include "swf/core/StringPrintf.h"

#include <cstdarg>
#include <cstdio>

namespace swf {

String stringPrintf(const char* format, ...) {
    char buffer[500];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (written < 0) buffer[0] = 0;
    return String(buffer);
}

}  // namespace swf
