/*
 * Builds the shared text holder and parses whole texts as numbers, telling a partial parse from a
 * full one.
 */
#include "swf/core/ASString.h"

#include <cstdint>
#include <cstdlib>

namespace swf {

ASString::ASString(const char* text) : m_string(text ? text : "") {}

ASString::~ASString() = default;

bool ASString::toNumber(double* out, const char* text) {
    if (!text) text = "";
    char* end = nullptr;
    *out = std::strtod(text, &end);
    // Text such as "12px" stores 12 but returns false; empty text stores 0 and returns false.
    return end != text && *end == 0;
}

bool ASString::toNumber(int* out, const char* text) {
    if (!text) text = "";
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    *out = value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : static_cast<int>(value));
    return end != text && *end == 0;
}

}  // namespace swf
