#pragma once
// The scene-file loader of a script class: its nodes are made by a Lua function, and each
// of their properties is first offered to a second Lua function (when there is one),
// called with (node, property name, value); an answer of true or a non-zero number means
// the property is taken, anything else hands it to the base loader. Block and control
// block properties always go to the base loader.
//
// The handler ids belong to the class table of SceneObject, not to the loader; the Lua
// state is the default script engine's at construction.

#include <lua.hpp>

#include <string>

#include "platform/engine/NodeLoader.h"

namespace engine {
class LuaStack;
}

class LuaClassLoader : public engine::NodeLoader {
public:
    LuaClassLoader(const std::string& className, int createFunctionID, int handlePropFunctionID);

    const char* getClassName() const override { return m_className.c_str(); }
    // The create function's topmost result when it is a node; null otherwise (no result,
    // another value, or a Lua error, which the script engine reports).
    engine::Node* createNode(engine::Node* parent, engine::SceneReader* reader) override;

    void handlePosition(engine::Node* node, engine::Node* parent, const char* name, const engine::Point& position,
                        engine::SceneReader* reader) override;
    void handlePoint(engine::Node* node, engine::Node* parent, const char* name, const engine::Point& point,
                     engine::SceneReader* reader) override;
    void handlePointLock(engine::Node* node, engine::Node* parent, const char* name, const engine::Point& point,
                         engine::SceneReader* reader) override;
    void handleSize(engine::Node* node, engine::Node* parent, const char* name, const engine::Size& size,
                    engine::SceneReader* reader) override;
    void handleScaleLock(engine::Node* node, engine::Node* parent, const char* name, const float* scale,
                         engine::SceneReader* reader) override;
    void handleFloat(engine::Node* node, engine::Node* parent, const char* name, float value,
                     engine::SceneReader* reader) override;
    void handleDegrees(engine::Node* node, engine::Node* parent, const char* name, float degrees,
                       engine::SceneReader* reader) override;
    void handleFloatScale(engine::Node* node, engine::Node* parent, const char* name, float value,
                          engine::SceneReader* reader) override;
    void handleInteger(engine::Node* node, engine::Node* parent, const char* name, int value,
                       engine::SceneReader* reader) override;
    void handleIntegerLabeled(engine::Node* node, engine::Node* parent, const char* name, int value,
                              engine::SceneReader* reader) override;
    void handleFloatVar(engine::Node* node, engine::Node* parent, const char* name, const float* values,
                        engine::SceneReader* reader) override;
    void handleFloatXY(engine::Node* node, engine::Node* parent, const char* name, const float* values,
                       engine::SceneReader* reader) override;
    void handleCheck(engine::Node* node, engine::Node* parent, const char* name, bool value,
                     engine::SceneReader* reader) override;
    void handleSpriteFrame(engine::Node* node, engine::Node* parent, const char* name, engine::SpriteFrame* frame,
                           engine::SceneReader* reader) override;
    void handleAnimation(engine::Node* node, engine::Node* parent, const char* name, engine::Animation* animation,
                         engine::SceneReader* reader) override;
    void handleTexture(engine::Node* node, engine::Node* parent, const char* name, engine::Texture2D* texture,
                       engine::SceneReader* reader) override;
    void handleByte(engine::Node* node, engine::Node* parent, const char* name, uint8_t value,
                    engine::SceneReader* reader) override;
    void handleColor3(engine::Node* node, engine::Node* parent, const char* name, const engine::Color3B& color,
                      engine::SceneReader* reader) override;
    void handleColor4FVar(engine::Node* node, engine::Node* parent, const char* name, const engine::Color4F* colors,
                          engine::SceneReader* reader) override;
    void handleFlip(engine::Node* node, engine::Node* parent, const char* name, const bool* flip,
                    engine::SceneReader* reader) override;
    void handleBlendFunc(engine::Node* node, engine::Node* parent, const char* name, const engine::BlendFunc& blend,
                         engine::SceneReader* reader) override;
    void handleFntFile(engine::Node* node, engine::Node* parent, const char* name, const char* file,
                       engine::SceneReader* reader) override;
    void handleString(engine::Node* node, engine::Node* parent, const char* name, const char* text,
                      engine::SceneReader* reader) override;
    void handleText(engine::Node* node, engine::Node* parent, const char* name, const char* text,
                    engine::SceneReader* reader) override;
    void handleFontTTF(engine::Node* node, engine::Node* parent, const char* name, const char* font,
                       engine::SceneReader* reader) override;
    void handleSubFile(engine::Node* node, engine::Node* parent, const char* name, engine::Node* root,
                       engine::SceneReader* reader) override;

private:
    // Calls the property function with (node, name, the value pushValue pushes); true when
    // it took the property.
    template <class PushValue>
    bool offer(engine::Node* node, const char* name, PushValue pushValue);

    std::string m_className;
    int m_createFunctionID;
    int m_handlePropFunctionID;
    engine::LuaStack* m_stack;
    lua_State* m_state;
};
