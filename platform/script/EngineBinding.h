#pragma once
// The binding of the engine's own classes for scripts: Ref, Node, NodeRGBA, Layer, Scene, Director
// (with its running scene), Scheduler (script timers), Sprite, LayerColor, the move
// actions, Texture2D, SpriteFrame and Animation, LabelTTF, TextFieldTTF, EditBox and
// ScrollView, and the value types Point, Size, Rect,
// Color3B, Color4B, Color4F and BlendFunc, all global. Engine objects are pushed through the
// runtime, which hands them to the handler-reference tables (one userdata per object for
// its whole life); values returned by value are new objects that Lua owns.

#include <lua.hpp>

int tolua_Engine_open(lua_State* L);

namespace engine {

// The parts of the binding, registered in this order by tolua_Engine_open inside the
// global module.
void bindEngineValues(lua_State* L);
void bindEngineNodes(lua_State* L);
void bindEngineNodeRGBA(lua_State* L);
void bindEngineSprites(lua_State* L);
void bindEngineWidgets(lua_State* L);
void bindEngineDirector(lua_State* L);
void bindEngineApplication(lua_State* L);

}  // namespace engine
