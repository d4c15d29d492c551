/*
 * Maps event type numbers to names with a switch over string literals, so the returned pointer is
 * never null, stays valid for the whole run and must not be freed.
 */
#include "Classes/DBonesEvent.h"

namespace dbones {

const char* EventEx::typeName(short type) {
    switch (type) {
        case FADE_IN: return "fadeIn";
        case FADE_OUT: return "fadeOut";
        case START: return "start";
        case COMPLETE: return "complete";
        case LOOP_COMPLETE: return "loopComplete";
        case FADE_IN_COMPLETE: return "fadeInComplete";
        case FADE_OUT_COMPLETE: return "fadeOutComplete";
        case Z_ORDER_UPDATED: return "zOrderUpdated";
        case ANIMATION_FRAME_EVENT: return "animationFrameEvent";
        case BONE_FRAME_EVENT: return "boneFrameEvent";
        default: return "";
    }
}

}  // namespace dbones
