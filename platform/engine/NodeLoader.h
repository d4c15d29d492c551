#pragma once
// Makes the nodes of one class of a scene file and applies their properties. The base
// loader makes plain nodes and knows the properties every node has:
//
//   position (Position), contentSize (Size), anchorPoint (Point), scale (ScaleLock),
//   rotation (Degrees), tag (Integer), visible and ignoreAnchorPointForPosition (Check),
//   and any SubFile property, whose root it adds as a child.
//
// Subclasses make other nodes and take more properties, passing the rest to their base;
// a property nobody takes is logged. Every kind of property has its handler, called with
// the value converted as the kind says (SceneFile.h).

#include <cstdint>
#include <string>

#include "platform/engine/Geometry.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneReaderDelegates.h"

namespace engine {

class Animation;
class Node;
class SceneReader;
class SpriteFrame;
class Texture2D;
struct SceneProperty;

// A block property: the object its selector was resolved on, and the selector (null when
// it stays unbound).
struct SceneBlock {
    Ref* target = nullptr;
    SEL_MenuHandler selector = nullptr;
};

struct SceneBlockControl {
    Ref* target = nullptr;
    SEL_ControlHandler selector = nullptr;
    int controlEvents = 0;
};

class NodeLoader : public Ref {
public:
    NodeLoader() = default;

    // The class name the loader is registered under, which its nodes are reported with.
    virtual const char* getClassName() const { return "Node"; }
    // A new node (autoreleased), or null when none is made: the reader then skips the
    // node's properties and children.
    virtual Node* createNode(Node* parent, SceneReader* reader);

    // Converts the value and calls the handler of the property's kind.
    void applyProperty(Node* node, Node* parent, const SceneProperty& property, SceneReader* reader);

    virtual void handlePosition(Node* node, Node* parent, const char* name, const Point& position, SceneReader* reader);
    virtual void handlePoint(Node* node, Node* parent, const char* name, const Point& point, SceneReader* reader);
    virtual void handlePointLock(Node* node, Node* parent, const char* name, const Point& point, SceneReader* reader);
    virtual void handleSize(Node* node, Node* parent, const char* name, const Size& size, SceneReader* reader);
    // scale: x and y.
    virtual void handleScaleLock(Node* node, Node* parent, const char* name, const float* scale, SceneReader* reader);
    virtual void handleFloat(Node* node, Node* parent, const char* name, float value, SceneReader* reader);
    virtual void handleDegrees(Node* node, Node* parent, const char* name, float degrees, SceneReader* reader);
    virtual void handleFloatScale(Node* node, Node* parent, const char* name, float value, SceneReader* reader);
    virtual void handleInteger(Node* node, Node* parent, const char* name, int value, SceneReader* reader);
    virtual void handleIntegerLabeled(Node* node, Node* parent, const char* name, int value, SceneReader* reader);
    // values: the value and its variance.
    virtual void handleFloatVar(Node* node, Node* parent, const char* name, const float* values, SceneReader* reader);
    // values: x and y.
    virtual void handleFloatXY(Node* node, Node* parent, const char* name, const float* values, SceneReader* reader);
    virtual void handleCheck(Node* node, Node* parent, const char* name, bool value, SceneReader* reader);
    // The objects below are null when the file's name resolves to nothing.
    virtual void handleSpriteFrame(Node* node, Node* parent, const char* name, SpriteFrame* frame, SceneReader* reader);
    virtual void handleAnimation(Node* node, Node* parent, const char* name, Animation* animation, SceneReader* reader);
    virtual void handleTexture(Node* node, Node* parent, const char* name, Texture2D* texture, SceneReader* reader);
    virtual void handleByte(Node* node, Node* parent, const char* name, uint8_t value, SceneReader* reader);
    virtual void handleColor3(Node* node, Node* parent, const char* name, const Color3B& color, SceneReader* reader);
    // colors: the colour and its variance.
    virtual void handleColor4FVar(Node* node, Node* parent, const char* name, const Color4F* colors, SceneReader* reader);
    // flip: x and y.
    virtual void handleFlip(Node* node, Node* parent, const char* name, const bool* flip, SceneReader* reader);
    virtual void handleBlendFunc(Node* node, Node* parent, const char* name, const BlendFunc& blend, SceneReader* reader);
    virtual void handleFntFile(Node* node, Node* parent, const char* name, const char* file, SceneReader* reader);
    virtual void handleString(Node* node, Node* parent, const char* name, const char* text, SceneReader* reader);
    virtual void handleText(Node* node, Node* parent, const char* name, const char* text, SceneReader* reader);
    virtual void handleFontTTF(Node* node, Node* parent, const char* name, const char* font, SceneReader* reader);
    virtual void handleBlock(Node* node, Node* parent, const char* name, const SceneBlock& block, SceneReader* reader);
    virtual void handleBlockControl(Node* node, Node* parent, const char* name, const SceneBlockControl& block,
                                    SceneReader* reader);
    // root: the embedded file's root node, null when it could not be read.
    virtual void handleSubFile(Node* node, Node* parent, const char* name, Node* root, SceneReader* reader);

protected:
    // Logs a property that no loader of the node's class takes.
    void unexpectedProperty(const char* name) const;
};

}  // namespace engine
