/*
 * Opens the engine's classes to a Lua state: the type names are registered first, then each bind
 * function adds its part to the global module.
 */
#include "platform/script/EngineBinding.h"

#include "platform/tolua/tolua++.h"

int tolua_Engine_open(lua_State* L) {
    tolua_open(L);
    // The types come before the bind functions because tolua_cclass links a class to metatables
    // that must already exist.
    for (const char* type : {"Point", "Size", "Rect", "Color3B", "Color4B", "Color4F", "Ref", "Node", "NodeRGBA", "Layer",
                             "Scene", "Scheduler", "Director", "Sprite", "LayerColor", "Action", "MoveTo", "MoveBy", "Application",
                             "BlendFunc", "Texture2D", "SpriteFrame", "Animation", "LabelTTF", "TextFieldTTF", "EditBox",
                             "ScrollView"})
        tolua_usertype(L, type);
    tolua_module(L, nullptr, 0);
    // A null name selects the global table; tolua_endmodule takes it off the stack again.
    tolua_beginmodule(L, nullptr);
    engine::bindEngineValues(L);
    engine::bindEngineNodes(L);
    engine::bindEngineNodeRGBA(L);
    engine::bindEngineSprites(L);
    engine::bindEngineWidgets(L);
    engine::bindEngineDirector(L);
    engine::bindEngineApplication(L);
    tolua_endmodule(L);
    return 1;
}
