/*
 * Turns an argument or the receiver into a plain boolean or its text, with no object behind it; a
 * missing receiver value reads as false.
 */
#include "swf/lib/ASBoolean.h"

#include "swf/core/ASValue.h"
#include "swf/core/FunctionCall.h"

namespace swf {

void ASBoolean::ctor(const FunctionCall& call) { call.result->setBool(call.nargs == 1 && call.arg(0).toBool()); }

void ASBoolean::init(const FunctionCall& call) { ctor(call); }

void ASBoolean::toString(const FunctionCall& call) {
    call.result->setString(call.thisValue && call.thisValue->toBool() ? "true" : "false");
}

void ASBoolean::valueOf(const FunctionCall&) {}

}  // namespace swf
