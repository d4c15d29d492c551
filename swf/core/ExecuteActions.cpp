#include "swf/core/ExecuteActions.h"

#if __has_include("swf/vm/ActionBuffer.h")
#include "swf/vm/ActionBuffer.h"
#define GC_HAS_ACTION_BUFFER 1
#endif

namespace swf {

void executeActions(ASEnvironment* env, const array<ActionBuffer*>& buffers) {
#ifdef GC_HAS_ACTION_BUFFER
    if (!env) return;
    for (int i = 0; i < buffers.size(); ++i) {
        if (buffers[i]) buffers[i]->execute(env);
    }
#else
    (void)env;
    (void)buffers;
#endif
}

}  // namespace swf
