/*
 * Backs the script class Video with VideoStreamInstance objects rather than a type of its own.
 * createClass ties the allocator newOp, the constructor init and attachNetStream together, and
 * both natives reach their object through thisVideo.
 */
#include "swf/lib/ASVideo.h"

#include "swf/core/Finite.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/core/VideoStreamInstance.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"

namespace swf {

namespace {

VideoStreamInstance* thisVideo(const FunctionCall& call) {
    // The type test is what makes the cast valid; on null the callers return without effect.
    if (!call.thisPtr || !call.thisPtr->is(AS_VIDEO_INST)) return nullptr;
    return static_cast<VideoStreamInstance*>(call.thisPtr);
}

}  // namespace

ASObject* ASVideo::newOp(Player* player) { return new VideoStreamInstance(player, nullptr, nullptr, -1); }

ASClass* ASVideo::createClass(Player* player) {
    ASClass* cls = new ASClass(player, String("Video"), &newOp, nativeFunctionValue(player, &init));
    cls->builtinMethod(String("attachNetStream"), nativeFunctionValue(player, &attachNetStream));
    return cls;
}

void ASVideo::init(const FunctionCall& call) {
    VideoStreamInstance* video = thisVideo(call);
    if (!video) return;
    // Defaults go by argument count alone: new Video(99.7) gives 99 x 240, while an undefined
    // passed explicitly is converted, not replaced.
    const int width = call.nargs > 0 ? truncate_to_int(call.arg(0).toNumber()) : 320;
    const int height = call.nargs > 1 ? truncate_to_int(call.arg(1).toNumber()) : 240;
    video->setVideoSize(width, height);
}

void ASVideo::attachNetStream(const FunctionCall& call) {
    VideoStreamInstance* video = thisVideo(call);
    if (!video) return;
    ASObject* stream = call.nargs > 0 ? call.arg(0).toObject() : nullptr;
    // Calling with no argument still reaches the video, with null as its source.
    video->setAttachedVideo(stream && stream->is(AS_EVENT_DISPATCHER) ? stream : nullptr);
}

}  // namespace swf
