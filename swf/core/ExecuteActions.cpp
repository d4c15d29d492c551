/*
 * Runs the collected buffers one after another, skipping null entries; a null environment runs
 * nothing.
 */
#include "swf/core/ExecuteActions.h"

#include "swf/vm/ActionBuffer.h"

namespace swf {

void executeActions(ASEnvironment* env, const array<ActionBuffer*>& buffers) {
    if (!env) return;
    for (int i = 0; i < buffers.size(); ++i) {
        if (buffers[i]) buffers[i]->execute(env);
    }
}

}  // namespace swf
