#pragma once
// The class DisplayObject of flash.display: the natives every ActionScript 3 display
// object inherits (getBounds, localToGlobal, globalToLocal, hitTestObject, hitTestPoint).
// It makes no objects of its own: `new DisplayObject()` gives null. Geometry is in pixels
// inside the player as well as in the Points and Rectangles that scripts see.

namespace swf {

class ASClass;
class ASObject;
class ASValue;
class Character;
class Player;
struct FunctionCall;

class ASDisplayObject {
public:
    // The object a value holds when it is a display object, else null.
    static Character* fromValue(const ASValue& value);

    // Under flash.events EventDispatcher, found through the player's class manager.
    static ASClass* createClass(Player* player);
};

}  // namespace swf
