#include "swf/core/ASString.h"

#include <cstdlib>

#include "swf/core/ASValue.h"
#include "swf/core/FunctionCall.h"

namespace swf {

ASString::ASString(const char* text) : m_string(text ? text : "") {}

ASString::~ASString() = default;

bool ASString::toNumber(double* out, const char* text) {
    if (!text) text = "";
    char* end = nullptr;
    *out = std::strtod(text, &end);
    return end != text && *end == 0;
}

void ASString::ctor(const FunctionCall& call) {
    if (call.nargs != 1) {
        call.result->setString("");
        return;
    }
    String text;
    call.result->setString(call.arg(0).toString(text));
}

void ASString::init(const FunctionCall& call) { ctor(call); }

}  // namespace swf
