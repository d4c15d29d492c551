#pragma once
// The script side of text fields: the ActionScript 2 global "TextField" (a constructor
// with the nested constructor "StyleSheet") and the allocator and constructor of the
// ActionScript 3 class TextField of flash.text. Script-made text fields come with the
// player's edit text support; until then the constructor yields undefined and the
// allocator null, each with a line of the log.

namespace swf {

class ASObject;
class Player;
struct FunctionCall;

class ASTextField {
public:
    static void ctor(const FunctionCall& call);
    static ASObject* newOp(Player* player);
    // Does nothing.
    static void init(const FunctionCall& call);
};

// The ActionScript 2 "TextField" of the player: a native function object over
// ASTextField::ctor whose member "StyleSheet" (not enumerable) is ASStyleSheet::ctor.
ASObject* textFieldInit(Player* player);

}  // namespace swf
