// The String function of ActionScript 2 and the String constructor of ActionScript 3.

#include "swf/core/ASString.h"
#include "swf/core/ASValue.h"
#include "swf/core/FunctionCall.h"

namespace swf {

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
