/*
 * Finds an argument by counting down the value stack from argument 0.
 */
#include "swf/core/FunctionCall.h"

#include "swf/core/ASEnvironment.h"

namespace swf {

const ASValue& FunctionCall::arg(int index) const {
    static const ASValue s_undefined;
    if (!env) return s_undefined;
    // With firstArg 5, argument 2 is at slot 3, while argument 6 gives -1 and reads as undefined.
    const int at = firstArg - index;
    if (at < 0 || at >= env->getStackSize()) return s_undefined;
    return env->bottom(at);
}

}  // namespace swf
