#pragma once
// The script side of text fields: the ActionScript 2 global "TextField" (a constructor
// with the nested constructor "StyleSheet"), the allocator and constructor of the
// ActionScript 3 class TextField of flash.text, and the text-field methods that every
// field finds before its own members (setTextFormat, getTextFormat, appendText). A field
// made by script has no parent and a definition of its own, 0 by 0 pixels.

namespace swf {

class ASObject;
class Player;
struct FunctionCall;

class ASTextField {
public:
    // The result is a new field.
    static void ctor(const FunctionCall& call);
    static ASObject* newOp(Player* player);
    // Does nothing.
    static void init(const FunctionCall& call);

    // setTextFormat(format): a TextFormat applied to the whole field; any other argument,
    // or another number of them, changes nothing.
    static void setTextFormat(const FunctionCall& call);
    // getTextFormat(...): a TextFormat made from the arguments as the constructor makes
    // it, then given the field's format.
    static void getTextFormat(const FunctionCall& call);
    // appendText(text): the field's text with the text a string argument holds after it,
    // set in the text's own mode (a bound variable follows).
    static void appendText(const FunctionCall& call);
};

// The ActionScript 2 "TextField" of the player: a native function object over
// ASTextField::ctor whose member "StyleSheet" (not enumerable) is ASStyleSheet::ctor.
ASObject* textFieldInit(Player* player);

// Puts the text-field methods into their built-in table (once).
void registerTextFieldMethods();

}  // namespace swf
