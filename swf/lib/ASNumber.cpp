#include "swf/lib/ASNumber.h"

#include "swf/core/ASValue.h"
#include "swf/core/FunctionCall.h"

namespace swf {

void ASNumber::ctor(const FunctionCall& call) { call.result->setDouble(call.nargs == 1 ? call.arg(0).toNumber() : 0.0); }

void ASNumber::init(const FunctionCall& call) { ctor(call); }

}  // namespace swf
