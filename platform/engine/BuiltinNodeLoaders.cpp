/*
 * Applies the properties of a scene file to engine nodes. A loader first creates a bare node, then
 * its handlers get one property per call, pick it out by name and pass the value to the node.
 * Names a handler does not know go on to NodeLoader, which keeps the plain node properties
 * working. The casts are unchecked, so a handler must be given only nodes of the class that its
 * own createNode makes, or of a subclass.
 */
#include "platform/engine/BuiltinNodeLoaders.h"

#include <string>

#include "platform/engine/Layer.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"

namespace engine {

namespace {

// Compares the characters, not the pointers. name must not be null, since a std::string cannot be
// built from null.
bool is(const char* name, const char* expected) { return std::string(name) == expected; }

}  // namespace

Node* LayerLoader::createNode(Node*, SceneReader*) { return Layer::create(); }

void LayerLoader::handleCheck(Node* node, Node* parent, const char* name, bool value, SceneReader* reader) {
    auto* layer = static_cast<Layer*>(node);
    if (is(name, "touchEnabled"))
        layer->setTouchEnabled(value);
    else if (is(name, "keypadEnabled"))
        layer->setKeypadEnabled(value);
    else
        NodeLoader::handleCheck(node, parent, name, value, reader);
}

Node* SceneLoader::createNode(Node*, SceneReader*) { return Scene::create(); }

// The sprite starts without a texture; displayFrame brings one later.
Node* SpriteLoader::createNode(Node*, SceneReader*) { return Sprite::createWithTexture(nullptr); }

void SpriteLoader::handleSpriteFrame(Node* node, Node* parent, const char* name, SpriteFrame* frame,
                                     SceneReader* reader) {
    if (!is(name, "displayFrame")) return NodeLoader::handleSpriteFrame(node, parent, name, frame, reader);
    // Without a frame the sprite keeps the texture and rectangle it has.
    if (!frame) return;
    auto* sprite = static_cast<Sprite*>(node);
    // The rectangle is measured in the frame's own texture, so the two are set together.
    sprite->setTexture(frame->getTexture());
    sprite->setTextureRect(frame->getRect());
}

void SpriteLoader::handleColor3(Node* node, Node* parent, const char* name, const Color3B& color, SceneReader* reader) {
    if (is(name, "color"))
        static_cast<Sprite*>(node)->setColor(color);
    else
        NodeLoader::handleColor3(node, parent, name, color, reader);
}

void SpriteLoader::handleByte(Node* node, Node* parent, const char* name, uint8_t value, SceneReader* reader) {
    if (is(name, "opacity"))
        static_cast<Sprite*>(node)->setOpacity(value);
    else
        NodeLoader::handleByte(node, parent, name, value, reader);
}

// flip must point to two values, horizontal first: {true, false} mirrors the sprite left to right
// only.
void SpriteLoader::handleFlip(Node* node, Node* parent, const char* name, const bool* flip, SceneReader* reader) {
    if (!is(name, "flip")) return NodeLoader::handleFlip(node, parent, name, flip, reader);
    auto* sprite = static_cast<Sprite*>(node);
    sprite->setFlipX(flip[0]);
    sprite->setFlipY(flip[1]);
}

// Starts as fully transparent black, because colour and opacity arrive as two separate properties.
Node* LayerColorLoader::createNode(Node*, SceneReader*) { return LayerColor::create(Color4B(0, 0, 0, 0)); }

void LayerColorLoader::handleColor3(Node* node, Node* parent, const char* name, const Color3B& color,
                                    SceneReader* reader) {
    if (is(name, "color"))
        static_cast<LayerColor*>(node)->setColor(color);
    else
        NodeLoader::handleColor3(node, parent, name, color, reader);
}

void LayerColorLoader::handleByte(Node* node, Node* parent, const char* name, uint8_t value, SceneReader* reader) {
    if (is(name, "opacity"))
        static_cast<LayerColor*>(node)->setOpacity(value);
    else
        NodeLoader::handleByte(node, parent, name, value, reader);
}

}  // namespace engine
