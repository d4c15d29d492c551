// Sprite, LayerColor, the move actions, and the texture, sprite-frame and animation
// classes for scripts.

#include "platform/engine/Action.h"
#include "platform/engine/Sprite.h"
#include "platform/script/EngineBinding.h"
#include "platform/tolua/ToluaBinding.h"

namespace engine {

namespace {

// Gives scripts coloured and flippable sprites, solid colour layers, move actions and the calls
// that run actions on nodes. Functions follow one pattern: test the stack, fetch self or the class
// table from index 1, convert, call the engine, push the result. This template only casts, so the
// preceding check must have established the class. bindEngineSprites adds to the Node table as
// well as declaring new classes, and so depends on bindEngineNodes and bindEngineNodeRGBA having
// declared the bases it names.
template <class T>
T* arg(lua_State* L, int index) {
    return static_cast<T*>(tolua_tousertype(L, index, nullptr));
}

// Sprite:create(path): nil when the image cannot be read.
int Sprite_create(lua_State* L) {
    ToluaArgs(L, "create").classTable("Sprite").string(2).end(3).check();
    tolua_pushusertype(L, Sprite::create(tolua_tostring(L, 2, "")), "Sprite");
    return 1;
}

int Sprite_setColor(lua_State* L) {
    ToluaArgs(L, "setColor").self("Sprite").object(2, "const Color3B").end(3).check();
    // The colour is handed over by dereferencing the script's own Color3B, which the const in the
    // check allows to be a read-only one.
    tolua_self<Sprite>(L, "setColor")->setColor(*arg<Color3B>(L, 2));
    return 0;
}

int Sprite_setOpacity(lua_State* L) {
    ToluaArgs(L, "setOpacity").self("Sprite").number(2).end(3).check();
    // The value goes through the same byte conversion as NodeRGBA's opacity, so both classes treat
    // a script's number alike.
    tolua_self<Sprite>(L, "setOpacity")->setOpacity(tolua_tobyte(L, 2, 255));
    return 0;
}

int Sprite_getOpacity(lua_State* L) {
    ToluaArgs(L, "getOpacity").self("const Sprite").end(2).check();
    lua_pushnumber(L, tolua_self<Sprite>(L, "getOpacity")->getOpacity());
    return 1;
}

int Sprite_setFlipX(lua_State* L) {
    ToluaArgs(L, "setFlipX").self("Sprite").boolean(2).end(3).check();
    tolua_self<Sprite>(L, "setFlipX")->setFlipX(tolua_toboolean(L, 2, 0));
    return 0;
}

int Sprite_setFlipY(lua_State* L) {
    ToluaArgs(L, "setFlipY").self("Sprite").boolean(2).end(3).check();
    tolua_self<Sprite>(L, "setFlipY")->setFlipY(tolua_toboolean(L, 2, 0));
    return 0;
}

// LayerColor:create(color) fills the window; LayerColor:create(color, width, height).
int LayerColor_create00(lua_State* L) {
    // Last in the overload chain, so a call that fits neither form fails in this check.
    ToluaArgs(L, "create").classTable("LayerColor").object(2, "const Color4B").end(3).check();
    tolua_pushusertype(L, LayerColor::create(*arg<Color4B>(L, 2)), "LayerColor");
    return 1;
}

int LayerColor_create01(lua_State* L) {
    ToluaArgs args(L, "create");
    // All three arguments must be present for the sized form. LayerColor:create(c, 100, 50) fills
    // indices 1 to 4 and passes; LayerColor:create(c) fails at index 3 and goes to the
    // window-sized form, and so does a call with a width but no height, which is then rejected
    // there.
    if (!args.classTable("LayerColor").object(2, "const Color4B").number(3).number(4).end(5).ok())
        return LayerColor_create00(L);
    tolua_pushusertype(L, LayerColor::create(*arg<Color4B>(L, 2), tolua_tofloat(L, 3, 0), tolua_tofloat(L, 4, 0)),
                       "LayerColor");
    return 1;
}

// Actions

int MoveTo_create(lua_State* L) {
    ToluaArgs(L, "create").classTable("MoveTo").number(2).object(3, "const Point").end(4).check();
    // The number comes before the point, so the point sits at index 3. MoveBy below takes its
    // arguments in the same order.
    tolua_pushusertype(L, MoveTo::create(tolua_tofloat(L, 2, 0), *arg<Point>(L, 3)), "MoveTo");
    return 1;
}

int MoveBy_create(lua_State* L) {
    ToluaArgs(L, "create").classTable("MoveBy").number(2).object(3, "const Point").end(4).check();
    tolua_pushusertype(L, MoveBy::create(tolua_tofloat(L, 2, 0), *arg<Point>(L, 3)), "MoveBy");
    return 1;
}

int Action_isDone(lua_State* L) {
    ToluaArgs(L, "isDone").self("const Action").end(2).check();
    lua_pushboolean(L, tolua_self<Action>(L, "isDone")->isDone());
    return 1;
}

int Node_runAction(lua_State* L) {
    ToluaArgs(L, "runAction").self("Node").object(2, "Action").end(3).check();
    // Accepts every class derived from Action, as MoveTo and MoveBy are declared to be.
    Action* action = arg<Action>(L, 2);
    tolua_self<Node>(L, "runAction")->runAction(action);
    // Leaves self and the action on the stack, so the action on top is returned as the same Lua
    // value the script passed. A script can write local a = node:runAction(MoveTo:create(1, p))
    // and later ask a:isDone().
    lua_settop(L, 2);
    return 1;
}

int Node_stopAllActions(lua_State* L) {
    ToluaArgs(L, "stopAllActions").self("Node").end(2).check();
    tolua_self<Node>(L, "stopAllActions")->stopAllActions();
    return 0;
}

int Node_numberOfRunningActions(lua_State* L) {
    ToluaArgs(L, "numberOfRunningActions").self("const Node").end(2).check();
    lua_pushnumber(L, static_cast<lua_Number>(tolua_self<Node>(L, "numberOfRunningActions")->numberOfRunningActions()));
    return 1;
}

}  // namespace

void bindEngineSprites(lua_State* L) {
    // Reopens the table of an already declared class, with no tolua_cclass here. Layers, scenes
    // and sprites inherit these three functions through Node.
    tolua_beginmodule(L, "Node");
    tolua_function(L, "runAction", Node_runAction);
    tolua_function(L, "stopAllActions", Node_stopAllActions);
    tolua_function(L, "numberOfRunningActions", Node_numberOfRunningActions);
    tolua_endmodule(L);

    // The base is Node and not NodeRGBA, which is why Sprite registers colour and opacity
    // functions of its own.
    tolua_cclass(L, "Sprite", "Sprite", "Node", nullptr);
    tolua_beginmodule(L, "Sprite");
    tolua_function(L, "create", Sprite_create);
    tolua_function(L, "setColor", Sprite_setColor);
    tolua_function(L, "setOpacity", Sprite_setOpacity);
    tolua_function(L, "getOpacity", Sprite_getOpacity);
    tolua_function(L, "setFlipX", Sprite_setFlipX);
    tolua_function(L, "setFlipY", Sprite_setFlipY);
    tolua_endmodule(L);

    // Colour and opacity come from NodeRGBA.
    tolua_cclass(L, "LayerColor", "LayerColor", "NodeRGBA", nullptr);
    tolua_beginmodule(L, "LayerColor");
    tolua_function(L, "create", LayerColor_create00);
    // Registered second so that scripts reach the sized form first; it is the one that knows how
    // to fall back.
    tolua_function(L, "create", LayerColor_create01);
    tolua_endmodule(L);

    // Handed to scripts by the scene-file loaders of script classes.
    tolua_cclass(L, "Texture2D", "Texture2D", "Ref", nullptr);
    // No table is opened for these classes: they only need a type name and the members inherited
    // from Ref, such as retain and release.
    tolua_cclass(L, "SpriteFrame", "SpriteFrame", "Ref", nullptr);
    tolua_cclass(L, "Animation", "Animation", "Ref", nullptr);

    tolua_cclass(L, "Action", "Action", "Ref", nullptr);
    tolua_beginmodule(L, "Action");
    tolua_function(L, "isDone", Action_isDone);
    tolua_endmodule(L);
    tolua_cclass(L, "MoveTo", "MoveTo", "Action", nullptr);
    tolua_beginmodule(L, "MoveTo");
    tolua_function(L, "create", MoveTo_create);
    tolua_endmodule(L);
    // MoveBy derives from MoveTo, so the two have to be declared in this order after Action. Its
    // own create replaces the one it would otherwise inherit.
    tolua_cclass(L, "MoveBy", "MoveBy", "MoveTo", nullptr);
    tolua_beginmodule(L, "MoveBy");
    tolua_function(L, "create", MoveBy_create);
    tolua_endmodule(L);
}

}  // namespace engine
