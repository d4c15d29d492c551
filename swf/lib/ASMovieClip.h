#pragma once
// The allocators and constructors of the ActionScript 3 classes Sprite (ASGenericCharacter)
// and MovieClip (ASMovieClip) of flash.display. Both make movie clips over an empty
// one-frame movie with no root, no parent and id 0; both constructors execute frame 0 of
// a movie clip this. The MovieClip methods join them with the class library's MovieClip.

namespace swf {

class ASObject;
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
};

}  // namespace swf
