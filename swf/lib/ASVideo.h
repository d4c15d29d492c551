#pragma once
// The class Video of flash.media: videos made by scripts (with no definition, no parent
// and id -1), a size, and the stream attached to them. Nothing of the stream is shown.

namespace swf {

class ASClass;
class ASObject;
class Player;
struct FunctionCall;

class ASVideo {
public:
    static ASObject* newOp(Player* player);
    static ASClass* createClass(Player* player);
    // new Video(width = 320, height = 240): both truncated.
    static void init(const FunctionCall& call);
    // attachNetStream(stream): an event dispatcher (a NetStream), else none, becomes the
    // video's source.
    static void attachNetStream(const FunctionCall& call);
};

}  // namespace swf
