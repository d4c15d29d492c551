#include "swf/core/ASString.h"

#include <cstdlib>

namespace swf {

ASString::ASString(const char* text) : m_string(text ? text : "") {}

ASString::~ASString() = default;

bool ASString::toNumber(double* out, const char* text) {
    if (!text) text = "";
    char* end = nullptr;
    *out = std::strtod(text, &end);
    return end != text && *end == 0;
}

}  // namespace swf
