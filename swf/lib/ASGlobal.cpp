#include "swf/lib/ASGlobal.h"

#include "swf/core/ASValue.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/Log.h"

namespace swf {

void ASGlobal::trace(const FunctionCall& call) {
    static const ASValue s_undefined;
    const ASValue& value = call.nargs > 0 ? call.arg(0) : s_undefined;
    String buffer;
    logMsg("%s\n", value.toString(buffer).c_str());
}

}  // namespace swf
