#pragma once
// The loaders of the engine's own node classes beyond the plain node:
//
//   Layer:      touchEnabled, keypadEnabled (Check)
//   Scene:      the node properties only
//   Sprite:     displayFrame (SpriteFrame), color (Color3), opacity (Byte), flip (Flip)
//   LayerColor: color (Color3), opacity (Byte)

#include "platform/engine/NodeLoader.h"

namespace engine {

class LayerLoader : public NodeLoader {
public:
    const char* getClassName() const override { return "Layer"; }
    Node* createNode(Node* parent, SceneReader* reader) override;
    void handleCheck(Node* node, Node* parent, const char* name, bool value, SceneReader* reader) override;
};

class SceneLoader : public NodeLoader {
public:
    const char* getClassName() const override { return "Scene"; }
    Node* createNode(Node* parent, SceneReader* reader) override;
};

class SpriteLoader : public NodeLoader {
public:
    const char* getClassName() const override { return "Sprite"; }
    Node* createNode(Node* parent, SceneReader* reader) override;
    void handleSpriteFrame(Node* node, Node* parent, const char* name, SpriteFrame* frame, SceneReader* reader) override;
    void handleColor3(Node* node, Node* parent, const char* name, const Color3B& color, SceneReader* reader) override;
    void handleByte(Node* node, Node* parent, const char* name, uint8_t value, SceneReader* reader) override;
    void handleFlip(Node* node, Node* parent, const char* name, const bool* flip, SceneReader* reader) override;
};

class LayerColorLoader : public NodeLoader {
public:
    const char* getClassName() const override { return "LayerColor"; }
    Node* createNode(Node* parent, SceneReader* reader) override;
    void handleColor3(Node* node, Node* parent, const char* name, const Color3B& color, SceneReader* reader) override;
    void handleByte(Node* node, Node* parent, const char* name, uint8_t value, SceneReader* reader) override;
};

}  // namespace engine
