/*
 * Answers the constructor call with a log line alone and leaves call.result untouched.
 */
#include "swf/lib/ASNetStream.h"

#include "swf/core/Log.h"

namespace swf {

void ASNetStream::ctor(const FunctionCall&) { logError("video requires FFMPEG library\n"); }

}  // namespace swf
