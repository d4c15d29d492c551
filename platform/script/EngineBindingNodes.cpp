// Ref, Node, Layer and Scene for scripts.

#include "Classes/tolua_fix.h"
#include "platform/engine/Layer.h"
#include "platform/script/EngineBinding.h"
#include "platform/tolua/ToluaBinding.h"

namespace engine {

namespace {

// Binds the reference-counted base class, the scene-graph node, the layer and the scene to Lua.
// Each function tests the stack, fetches self from index 1, converts the remaining arguments and
// calls the engine, returning how many results it pushed. Script callbacks travel as integer ids
// made from Lua functions, which the node or layer is given to keep. The template here turns a
// stack slot into a typed pointer without testing it, so it may only be used after a check that
// named the same class. bindEngineNodes registers everything, base classes before derived ones.
template <class T>
T* arg(lua_State* L, int index) {
    return static_cast<T*>(tolua_tousertype(L, index, nullptr));
}

// Ref

int Ref_retain(lua_State* L) {
    ToluaArgs(L, "retain").self("Ref").end(2).check();
    // Adds a reference that the script itself owns and has to give back with release.
    tolua_self<Ref>(L, "retain")->retain();
    return 0;
}

int Ref_release(lua_State* L) {
    ToluaArgs(L, "release").self("Ref").end(2).check();
    // If this drops the last reference the engine object is gone, while the script's variable
    // still exists. A script must not use that variable afterwards.
    tolua_self<Ref>(L, "release")->release();
    return 0;
}

int Ref_autorelease(lua_State* L) {
    ToluaArgs(L, "autorelease").self("Ref").end(2).check();
    tolua_self<Ref>(L, "autorelease")->autorelease();
    // Cuts the stack back to self, so the value returned is the very one the script passed in.
    // That allows chains such as node:autorelease():getReferenceCount().
    lua_settop(L, 1);
    return 1;
}

int Ref_getReferenceCount(lua_State* L) {
    ToluaArgs(L, "getReferenceCount").self("const Ref").end(2).check();
    lua_pushnumber(L, tolua_self<Ref>(L, "getReferenceCount")->getReferenceCount());
    return 1;
}

// Node

int Node_create(lua_State* L) {
    // create is called on the class, as Node:create(), so index 1 holds the class table and not an
    // instance. With no further arguments allowed, index 2 must be empty.
    ToluaArgs(L, "create").classTable("Node").end(2).check();
    tolua_pushusertype(L, Node::create(), "Node");
    return 1;
}

int Node_addChild(lua_State* L) {
    // The true marks an argument that may be left out. The end index is one past the last
    // permitted argument: self, child and two numbers fill 1 to 4, so nothing may stand at 5.
    ToluaArgs(L, "addChild").self("Node").object(2, "Node").number(3, true).number(4, true).end(5).check();
    // The fallbacks supply what the script left out: parent:addChild(child) arrives as
    // addChild(child, 0, -1), and parent:addChild(child, 5) as addChild(child, 5, -1).
    tolua_self<Node>(L, "addChild")->addChild(arg<Node>(L, 2), tolua_toint(L, 3, 0), tolua_toint(L, 4, -1));
    return 0;
}

int Node_removeChild(lua_State* L) {
    ToluaArgs(L, "removeChild").self("Node").object(2, "Node").boolean(3, true).end(4).check();
    // Leaving the flag out means true, as in the other three removal functions. A script that
    // wants the opposite has to pass false explicitly.
    tolua_self<Node>(L, "removeChild")->removeChild(arg<Node>(L, 2), tolua_toboolean(L, 3, 1));
    return 0;
}

int Node_removeChildByTag(lua_State* L) {
    ToluaArgs(L, "removeChildByTag").self("Node").number(2).boolean(3, true).end(4).check();
    // Only the flag is optional here. The tag is required by the check, so its fallback 0 never
    // selects a child for a call that forgot the tag.
    tolua_self<Node>(L, "removeChildByTag")->removeChildByTag(tolua_toint(L, 2, 0), tolua_toboolean(L, 3, 1));
    return 0;
}

int Node_removeAllChildren(lua_State* L) {
    ToluaArgs(L, "removeAllChildren").self("Node").boolean(2, true).end(3).check();
    tolua_self<Node>(L, "removeAllChildren")->removeAllChildren(tolua_toboolean(L, 2, 1));
    return 0;
}

int Node_removeFromParent(lua_State* L) {
    ToluaArgs(L, "removeFromParent").self("Node").boolean(2, true).end(3).check();
    // The parent may have held the last reference to this node, so self is not touched again after
    // the call.
    tolua_self<Node>(L, "removeFromParent")->removeFromParent(tolua_toboolean(L, 2, 1));
    return 0;
}

int Node_getChildByTag(lua_State* L) {
    ToluaArgs(L, "getChildByTag").self("const Node").number(2).end(3).check();
    // A null result, when no child has the tag, reaches the script as nil. The child is pushed
    // under the type name "Node" whatever its actual class is.
    tolua_pushusertype(L, tolua_self<Node>(L, "getChildByTag")->getChildByTag(tolua_toint(L, 2, 0)), "Node");
    return 1;
}

int Node_getChildrenCount(lua_State* L) {
    ToluaArgs(L, "getChildrenCount").self("const Node").end(2).check();
    // Lua takes its numbers as lua_Number, and the cast spells out the conversion from the
    // engine's count type.
    lua_pushnumber(L, static_cast<lua_Number>(tolua_self<Node>(L, "getChildrenCount")->getChildrenCount()));
    return 1;
}

int Node_getParent(lua_State* L) {
    ToluaArgs(L, "getParent").self("const Node").end(2).check();
    // A node without a parent yields nil, so scripts climbing the tree can stop on that.
    tolua_pushusertype(L, tolua_self<Node>(L, "getParent")->getParent(), "Node");
    return 1;
}

// setPosition(point) and setPosition(x, y): the form registered last is tried first and
// hands the call to the earlier one when its tests fail.
int Node_setPosition00(lua_State* L) {
    // This is the end of the overload chain, so it uses check instead of ok. A call that fits
    // neither form is therefore reported as a failure of the point form, even if the script meant
    // to pass two numbers.
    ToluaArgs(L, "setPosition").self("Node").object(2, "const Point").end(3).check();
    tolua_self<Node>(L, "setPosition")->setPosition(*arg<Point>(L, 2));
    return 0;
}

int Node_setPosition01(lua_State* L) {
    ToluaArgs args(L, "setPosition");
    // A mismatch is not yet an error here, hence ok. For node:setPosition(10, 20) the stack holds
    // self, 10 and 20, the tests pass and Point(10, 20) is set. For node:setPosition(p) the number
    // test at 2 fails, and the untouched stack goes to the point form, whose result count is
    // returned as it is.
    if (!args.self("Node").number(2).number(3).end(4).ok()) return Node_setPosition00(L);
    tolua_self<Node>(L, "setPosition")->setPosition(Point(tolua_tofloat(L, 2, 0), tolua_tofloat(L, 3, 0)));
    return 0;
}

int Node_getPosition(lua_State* L) {
    ToluaArgs(L, "getPosition").self("const Node").end(2).check();
    // The script gets a separate Point. Writing p.x on it does not move the node; setPosition has
    // to be called with the changed point.
    tolua_pushcopy(L, tolua_self<Node>(L, "getPosition")->getPosition(), "Point");
    return 1;
}

int Node_setAnchorPoint(lua_State* L) {
    ToluaArgs(L, "setAnchorPoint").self("Node").object(2, "const Point").end(3).check();
    // The pointer is dereferenced directly, so the object test on the line before is a
    // precondition and has to stay ahead of this call.
    tolua_self<Node>(L, "setAnchorPoint")->setAnchorPoint(*arg<Point>(L, 2));
    return 0;
}

int Node_getAnchorPoint(lua_State* L) {
    ToluaArgs(L, "getAnchorPoint").self("const Node").end(2).check();
    tolua_pushcopy(L, tolua_self<Node>(L, "getAnchorPoint")->getAnchorPoint(), "Point");
    return 1;
}

int Node_setContentSize(lua_State* L) {
    ToluaArgs(L, "setContentSize").self("Node").object(2, "const Size").end(3).check();
    // The cast inside arg takes its class from the template argument, which has to agree with the
    // name "Size" in the check.
    tolua_self<Node>(L, "setContentSize")->setContentSize(*arg<Size>(L, 2));
    return 0;
}

int Node_getContentSize(lua_State* L) {
    ToluaArgs(L, "getContentSize").self("const Node").end(2).check();
    tolua_pushcopy(L, tolua_self<Node>(L, "getContentSize")->getContentSize(), "Size");
    return 1;
}

int Node_boundingBox(lua_State* L) {
    ToluaArgs(L, "boundingBox").self("const Node").end(2).check();
    // The box is pushed as a snapshot. It does not follow the node when the node moves or is
    // resized later.
    tolua_pushcopy(L, tolua_self<Node>(L, "boundingBox")->boundingBox(), "Rect");
    return 1;
}

int Node_convertToNodeSpace(lua_State* L) {
    ToluaArgs(L, "convertToNodeSpace").self("const Node").object(2, "const Point").end(3).check();
    // The converted point comes back as a new value, which the script has to take from the return
    // value. The argument is only required to be const.
    tolua_pushcopy(L, tolua_self<Node>(L, "convertToNodeSpace")->convertToNodeSpace(*arg<Point>(L, 2)), "Point");
    return 1;
}

int Node_convertToWorldSpace(lua_State* L) {
    ToluaArgs(L, "convertToWorldSpace").self("const Node").object(2, "const Point").end(3).check();
    tolua_pushcopy(L, tolua_self<Node>(L, "convertToWorldSpace")->convertToWorldSpace(*arg<Point>(L, 2)), "Point");
    return 1;
}

// Number and flag properties share these shapes.
int nodeSetFloat(lua_State* L, const char* function, void (Node::*set)(float)) {
    // The member pointer picks the property, so one body serves scale and rotation. A new float
    // property needs just a one-line wrapper and a registration, with the same name in both.
    ToluaArgs(L, function).self("Node").number(2).end(3).check();
    (tolua_self<Node>(L, function)->*set)(tolua_tofloat(L, 2, 0));
    return 0;
}

int nodeGetFloat(lua_State* L, const char* function, float (Node::*get)() const) {
    ToluaArgs(L, function).self("const Node").end(2).check();
    // The float is widened to Lua's number type, usually a double, so a property holding 0.1f
    // reads as about 0.1000000015. Scripts should compare such values with a tolerance.
    lua_pushnumber(L, (tolua_self<Node>(L, function)->*get)());
    return 1;
}

int nodeGetInt(lua_State* L, const char* function, int (Node::*get)() const) {
    ToluaArgs(L, function).self("const Node").end(2).check();
    // Lua's usual double holds every 32-bit int exactly, so tags and z orders can be compared for
    // equality, unlike the float properties.
    lua_pushnumber(L, (tolua_self<Node>(L, function)->*get)());
    return 1;
}

int nodeGetBool(lua_State* L, const char* function, bool (Node::*get)() const) {
    ToluaArgs(L, function).self("const Node").end(2).check();
    // A real Lua boolean is needed here: the number 0 counts as true in Lua, so pushing the flag
    // as a number would make every test in a script succeed.
    lua_pushboolean(L, (tolua_self<Node>(L, function)->*get)());
    return 1;
}

// Each wrapper fixes the name and member for a shared helper, because Lua calls a C function with
// the state alone and has no place for those two extra arguments.
int Node_setScale(lua_State* L) { return nodeSetFloat(L, "setScale", &Node::setScale); }
int Node_setScaleX(lua_State* L) { return nodeSetFloat(L, "setScaleX", &Node::setScaleX); }
int Node_setScaleY(lua_State* L) { return nodeSetFloat(L, "setScaleY", &Node::setScaleY); }
int Node_getScaleX(lua_State* L) { return nodeGetFloat(L, "getScaleX", &Node::getScaleX); }
int Node_getScaleY(lua_State* L) { return nodeGetFloat(L, "getScaleY", &Node::getScaleY); }
int Node_setRotation(lua_State* L) { return nodeSetFloat(L, "setRotation", &Node::setRotation); }
int Node_getRotation(lua_State* L) { return nodeGetFloat(L, "getRotation", &Node::getRotation); }
int Node_getTag(lua_State* L) { return nodeGetInt(L, "getTag", &Node::getTag); }
int Node_getZOrder(lua_State* L) { return nodeGetInt(L, "getZOrder", &Node::getZOrder); }
int Node_isVisible(lua_State* L) { return nodeGetBool(L, "isVisible", &Node::isVisible); }
int Node_isRunning(lua_State* L) { return nodeGetBool(L, "isRunning", &Node::isRunning); }

int Node_setTag(lua_State* L) {
    ToluaArgs(L, "setTag").self("Node").number(2).end(3).check();
    tolua_self<Node>(L, "setTag")->setTag(tolua_toint(L, 2, 0));
    return 0;
}

int Node_setVisible(lua_State* L) {
    ToluaArgs(L, "setVisible").self("Node").boolean(2).end(3).check();
    // The conversion yields a C truth value that turns into bool at the call. The check demands
    // the argument, so setVisible() without one does not silently hide the node.
    tolua_self<Node>(L, "setVisible")->setVisible(tolua_toboolean(L, 2, 0));
    return 0;
}

int Node_reorderChild(lua_State* L) {
    ToluaArgs(L, "reorderChild").self("Node").object(2, "Node").number(3).end(4).check();
    // Unlike in addChild, the order number is mandatory, since a call without it would have
    // nothing to change.
    tolua_self<Node>(L, "reorderChild")->reorderChild(arg<Node>(L, 2), tolua_toint(L, 3, 0));
    return 0;
}

// The lifecycle handler gets "enter", "exit", "enterTransitionFinish" and "cleanup".
int Node_registerScriptHandler(lua_State* L) {
    ToluaArgs(L, "registerScriptHandler").self("Node").function(2).end(3).check();
    // Self is resolved before the function is referenced, so a failure in this lookup leaves no
    // stored reference behind.
    Node* self = tolua_self<Node>(L, "registerScriptHandler");
    // toluafix_ref_function stores the Lua function and returns an integer id for it. The node
    // gets that id because a stack slot is gone once this call returns, and the stored reference
    // keeps the function from being collected. 0 is the id for no function.
    self->registerScriptHandler(toluafix_ref_function(L, 2, 0));
    return 0;
}

int Node_unregisterScriptHandler(lua_State* L) {
    ToluaArgs(L, "unregisterScriptHandler").self("Node").end(2).check();
    // No id is passed, as the node was given it at registration.
    tolua_self<Node>(L, "unregisterScriptHandler")->unregisterScriptHandler();
    return 0;
}

// Layer

int Layer_create(lua_State* L) {
    ToluaArgs(L, "create").classTable("Layer").end(2).check();
    // The object is pushed as "Layer", so both the layer's own methods and those inherited from
    // Node are found on it.
    tolua_pushusertype(L, Layer::create(), "Layer");
    return 1;
}

int layerSetFlag(lua_State* L, const char* function, void (Layer::*set)(bool)) {
    // The layer counterpart of the node helpers. It needs its own copy because the member pointer
    // and the self type are tied to Layer.
    ToluaArgs(L, function).self("Layer").boolean(2).end(3).check();
    (tolua_self<Layer>(L, function)->*set)(tolua_toboolean(L, 2, 0));
    return 0;
}

int layerGetFlag(lua_State* L, const char* function, bool (Layer::*get)() const) {
    ToluaArgs(L, function).self("const Layer").end(2).check();
    lua_pushboolean(L, (tolua_self<Layer>(L, function)->*get)());
    return 1;
}

// The touch, swallow and keypad switches go through the two flag helpers above. The string given
// here has to match the registered name, as it is the one used for checking the call.
int Layer_setTouchEnabled(lua_State* L) { return layerSetFlag(L, "setTouchEnabled", &Layer::setTouchEnabled); }
int Layer_isTouchEnabled(lua_State* L) { return layerGetFlag(L, "isTouchEnabled", &Layer::isTouchEnabled); }
int Layer_setSwallowsTouches(lua_State* L) { return layerSetFlag(L, "setSwallowsTouches", &Layer::setSwallowsTouches); }
int Layer_isSwallowsTouches(lua_State* L) { return layerGetFlag(L, "isSwallowsTouches", &Layer::isSwallowsTouches); }
int Layer_setKeypadEnabled(lua_State* L) { return layerSetFlag(L, "setKeypadEnabled", &Layer::setKeypadEnabled); }
int Layer_isKeypadEnabled(lua_State* L) { return layerGetFlag(L, "isKeypadEnabled", &Layer::isKeypadEnabled); }

int Layer_setTouchPriority(lua_State* L) {
    ToluaArgs(L, "setTouchPriority").self("Layer").number(2).end(3).check();
    // Any number the script gives is converted to int and handed on. Negative values are not
    // filtered here.
    tolua_self<Layer>(L, "setTouchPriority")->setTouchPriority(tolua_toint(L, 2, 0));
    return 0;
}

int Layer_getTouchPriority(lua_State* L) {
    ToluaArgs(L, "getTouchPriority").self("const Layer").end(2).check();
    lua_pushnumber(L, tolua_self<Layer>(L, "getTouchPriority")->getTouchPriority());
    return 1;
}

// registerScriptTouchHandler(f, [multiTouches], [priority], [swallows]): f gets the phase
// ("began", "moved", "ended", "cancelled"), x, y and the touch id; in the began phase its
// answer claims the touch.
int Layer_registerScriptTouchHandler(lua_State* L) {
    // Only the function is required. The options are positional, so a script that wants to set the
    // priority also has to give the multi-touch flag in front of it.
    ToluaArgs(L, "registerScriptTouchHandler")
        .self("Layer")
        .function(2)
        .boolean(3, true)
        .number(4, true)
        .boolean(5, true)
        .end(6)
        .check();
    Layer* self = tolua_self<Layer>(L, "registerScriptTouchHandler");
    // The id is made only after the checks and the self lookup have passed, so a rejected call
    // does not leave a function referenced.
    int handler = toluafix_ref_function(L, 2, 0);
    // With f stored under some id, registerScriptTouchHandler(f) arrives as (id, false, 0, false),
    // and registerScriptTouchHandler(f, true, -5) as (id, true, -5, false).
    self->registerScriptTouchHandler(handler, tolua_toboolean(L, 3, 0), tolua_toint(L, 4, 0), tolua_toboolean(L, 5, 0));
    return 0;
}

int Layer_unregisterScriptTouchHandler(lua_State* L) {
    ToluaArgs(L, "unregisterScriptTouchHandler").self("Layer").end(2).check();
    tolua_self<Layer>(L, "unregisterScriptTouchHandler")->unregisterScriptTouchHandler();
    return 0;
}

int Layer_registerScriptKeypadHandler(lua_State* L) {
    ToluaArgs(L, "registerScriptKeypadHandler").self("Layer").function(2).end(3).check();
    Layer* self = tolua_self<Layer>(L, "registerScriptKeypadHandler");
    // The keypad callback has an id of its own, separate from the touch and lifecycle callbacks,
    // so each can be registered and removed without disturbing the others.
    self->registerScriptKeypadHandler(toluafix_ref_function(L, 2, 0));
    return 0;
}

int Layer_unregisterScriptKeypadHandler(lua_State* L) {
    ToluaArgs(L, "unregisterScriptKeypadHandler").self("Layer").end(2).check();
    tolua_self<Layer>(L, "unregisterScriptKeypadHandler")->unregisterScriptKeypadHandler();
    return 0;
}

// Scene

int Scene_create(lua_State* L) {
    ToluaArgs(L, "create").classTable("Scene").end(2).check();
    // Scene has a binding only for its creation; everything else a script does with one goes
    // through Node's functions.
    tolua_pushusertype(L, Scene::create(), "Scene");
    return 1;
}

}  // namespace

// Classes are declared from the root down, Ref, then Node, then Layer and Scene, so a base exists
// by the time a derived class names it. Every beginmodule makes a class table the target of the
// tolua_function calls up to its endmodule, so the pairs must stay balanced or later functions
// land in the wrong table.
void bindEngineNodes(lua_State* L) {
    // The empty base name makes Ref a root. No collector is given, unlike for the value types,
    // because these objects live by their reference count and not by Lua's garbage collection.
    tolua_cclass(L, "Ref", "Ref", "", nullptr);
    tolua_beginmodule(L, "Ref");
    tolua_function(L, "retain", Ref_retain);
    tolua_function(L, "release", Ref_release);
    tolua_function(L, "autorelease", Ref_autorelease);
    tolua_function(L, "getReferenceCount", Ref_getReferenceCount);
    tolua_endmodule(L);

    tolua_cclass(L, "Node", "Node", "Ref", nullptr);
    tolua_beginmodule(L, "Node");
    tolua_function(L, "create", Node_create);
    tolua_function(L, "addChild", Node_addChild);
    tolua_function(L, "removeChild", Node_removeChild);
    tolua_function(L, "removeChildByTag", Node_removeChildByTag);
    tolua_function(L, "removeAllChildren", Node_removeAllChildren);
    tolua_function(L, "removeFromParent", Node_removeFromParent);
    tolua_function(L, "getChildByTag", Node_getChildByTag);
    tolua_function(L, "getChildrenCount", Node_getChildrenCount);
    tolua_function(L, "getParent", Node_getParent);
    tolua_function(L, "setPosition", Node_setPosition00);
    // Has to come after the point form: the later registration under a name is the one scripts
    // reach. Only this form passes calls on, so with the two lines swapped setPosition(10, 20)
    // would stop at the point check.
    tolua_function(L, "setPosition", Node_setPosition01);
    tolua_function(L, "getPosition", Node_getPosition);
    tolua_function(L, "setAnchorPoint", Node_setAnchorPoint);
    tolua_function(L, "getAnchorPoint", Node_getAnchorPoint);
    tolua_function(L, "setContentSize", Node_setContentSize);
    tolua_function(L, "getContentSize", Node_getContentSize);
    tolua_function(L, "boundingBox", Node_boundingBox);
    tolua_function(L, "convertToNodeSpace", Node_convertToNodeSpace);
    tolua_function(L, "convertToWorldSpace", Node_convertToWorldSpace);
    tolua_function(L, "setScale", Node_setScale);
    tolua_function(L, "setScaleX", Node_setScaleX);
    tolua_function(L, "setScaleY", Node_setScaleY);
    tolua_function(L, "getScaleX", Node_getScaleX);
    tolua_function(L, "getScaleY", Node_getScaleY);
    tolua_function(L, "setRotation", Node_setRotation);
    tolua_function(L, "getRotation", Node_getRotation);
    tolua_function(L, "setTag", Node_setTag);
    tolua_function(L, "getTag", Node_getTag);
    tolua_function(L, "getZOrder", Node_getZOrder);
    tolua_function(L, "setVisible", Node_setVisible);
    tolua_function(L, "isVisible", Node_isVisible);
    tolua_function(L, "isRunning", Node_isRunning);
    tolua_function(L, "reorderChild", Node_reorderChild);
    tolua_function(L, "registerScriptHandler", Node_registerScriptHandler);
    tolua_function(L, "unregisterScriptHandler", Node_unregisterScriptHandler);
    tolua_endmodule(L);

    tolua_cclass(L, "Layer", "Layer", "Node", nullptr);
    tolua_beginmodule(L, "Layer");
    // Layer registers its own create, so Layer:create() builds a layer and does not fall back to
    // the inherited Node entry.
    tolua_function(L, "create", Layer_create);
    tolua_function(L, "setTouchEnabled", Layer_setTouchEnabled);
    tolua_function(L, "isTouchEnabled", Layer_isTouchEnabled);
    tolua_function(L, "setTouchPriority", Layer_setTouchPriority);
    tolua_function(L, "getTouchPriority", Layer_getTouchPriority);
    tolua_function(L, "setSwallowsTouches", Layer_setSwallowsTouches);
    tolua_function(L, "isSwallowsTouches", Layer_isSwallowsTouches);
    tolua_function(L, "setKeypadEnabled", Layer_setKeypadEnabled);
    tolua_function(L, "isKeypadEnabled", Layer_isKeypadEnabled);
    tolua_function(L, "registerScriptTouchHandler", Layer_registerScriptTouchHandler);
    tolua_function(L, "unregisterScriptTouchHandler", Layer_unregisterScriptTouchHandler);
    tolua_function(L, "registerScriptKeypadHandler", Layer_registerScriptKeypadHandler);
    tolua_function(L, "unregisterScriptKeypadHandler", Layer_unregisterScriptKeypadHandler);
    tolua_endmodule(L);

    tolua_cclass(L, "Scene", "Scene", "Node", nullptr);
    tolua_beginmodule(L, "Scene");
    tolua_function(L, "create", Scene_create);
    tolua_endmodule(L);
}

}  // namespace engine
