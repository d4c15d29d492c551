#pragma once
// The natives of ActionScript 2 movie clips. This part holds the constructor that every
// clip takes as its own and that _global offers as "MovieClip"; the built-in clip methods
// join it with the class library's movie clip.

namespace swf {

struct FunctionCall;

class ASSprite {
public:
    // A new clip of an empty one-frame definition whose root and parent are the player's
    // root movie, id 0, in no display list; the clip is the result. Nothing without a
    // player.
    static void ctor(const FunctionCall& call);
};

}  // namespace swf
