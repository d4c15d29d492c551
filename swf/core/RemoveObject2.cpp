/*
 * Clears a depth when the timeline runs forward and, when it steps back, runs again the tag that
 * had filled it.
 */
#include "swf/core/RemoveObject2.h"

#include "swf/core/Character.h"
#include "swf/core/Log.h"

namespace swf {

void remove_object_2::execute(Character* target) {
    if (target) target->removeDisplayObject(m_depth, m_id);
}

void remove_object_2::executeState(Character* target) { execute(target); }

void remove_object_2::executeStateReverse(Character* target, int frame) {
    if (!target) return;
    // The search uses the same depth and id that execute passes to the removal.
    ExecuteTag* previous = target->findPreviousReplaceOrAddTag(frame, m_depth, m_id);
    if (!previous) {
        logError("reverse REMOVE can't find previous replace or add tag(%d, %d)\n", frame, m_depth);
        return;
    }
    previous->executeState(target);
}

}  // namespace swf
