#pragma once
// The ActionScript 3 classes Sprite (ASGenericCharacter) and MovieClip (ASMovieClip) of
// flash.display. Both allocators make movie clips over an empty one-frame movie with no
// root, no parent and id 0; both constructors execute frame 0 of a movie clip this.
// MovieClip adds the timeline natives: play, stop, nextFrame, prevFrame, gotoAndPlay,
// gotoAndStop, addFrameScript, startDrag and stopDrag.

namespace swf {

class ASClass;
class ASObject;
class ASPackage;
class Player;
struct FunctionCall;

class ASGenericCharacter {
public:
    static ASObject* newOp(Player* player);
    static void init(const FunctionCall& call);
};

class ASMovieClip {
public:
    static ASObject* newOp(Player* player);
    static void init(const FunctionCall& call);
    // The class MovieClip with its natives, under the package's Sprite.
    static ASClass* createClass(ASPackage* package);
};

}  // namespace swf
