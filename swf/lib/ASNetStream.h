#pragma once
// The ActionScript 2 NetStream constructor. The player decodes no video, so no stream is
// ever made.

namespace swf {

struct FunctionCall;

class ASNetStream {
public:
    // Logs "video requires FFMPEG library" and yields undefined.
    static void ctor(const FunctionCall& call);
};

}  // namespace swf
