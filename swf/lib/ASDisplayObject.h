#pragma once
// The class DisplayObject of flash.display: the natives every ActionScript 3 display
// object inherits (getBounds, localToGlobal, globalToLocal, hitTestObject, hitTestPoint).
// It makes no objects of its own: `new DisplayObject()` gives null. Geometry is in pixels
// inside the player as well as in the Points and Rectangles that scripts see.

namespace swf {

class ASClass;
class ASObject;
class ASPoint;
class ASValue;
class Character;
class Matrix;
class Player;
struct FunctionCall;

// The point's x and y become m applied to them; nothing for null. Both sides are pixels,
// so nothing is converted.
void transformPoint(ASPoint* point, const Matrix& m);

class ASDisplayObject {
public:
    // The object a value holds when it is a display object, else null.
    static Character* fromValue(const ASValue& value);

    // Under flash.events EventDispatcher, found through the player's class manager.
    static ASClass* createClass(Player* player);
};

}  // namespace swf
