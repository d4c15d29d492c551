/*
 * Turns properties read from a scene file into calls on a node. For each property, applyProperty
 * picks a case by kind, converts the stored bytes, numbers or text into a usable value (a point, a
 * texture, a resolved selector) and passes it to the virtual handler of that kind. The base
 * handlers compare the property's name with the few they know, set the node accordingly and log
 * the rest. A subclass overrides a handler to take more names and calls the base version for the
 * others, so an unknown name ends in the log and loading goes on.
 */
#include "platform/engine/NodeLoader.h"

#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/SceneProperty.h"
#include "platform/engine/SceneReader.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/TextureCache.h"

namespace engine {

namespace {

bool isPercent(uint8_t type) { return type == static_cast<uint8_t>(ScenePositionType::PercentOfParent); }

// The first byte holds the position type. In percent mode each number is a share of the parent's
// matching side: 50 and 25 in a 480 by 320 parent give (240, 80). With other types the numbers are
// used as they stand.
Point positionOf(const SceneProperty& p, const Size& parentSize) {
    if (!isPercent(p.bytes[0])) return Point(p.numbers[0], p.numbers[1]);
    return Point(p.numbers[0] * parentSize.width / 100, p.numbers[1] * parentSize.height / 100);
}

// Follows the same rule as positionOf, with width and height scaled separately: 100 and 50 in a
// 480 by 320 parent give 480 by 160.
Size sizeOf(const SceneProperty& p, const Size& parentSize) {
    if (!isPercent(p.bytes[0])) return Size(p.numbers[0], p.numbers[1]);
    return Size(p.numbers[0] * parentSize.width / 100, p.numbers[1] * parentSize.height / 100);
}

// A frame of the sprite-frame cache, else the whole of an image file.
SpriteFrame* spriteFrameNamed(const std::string& name) {
    // An empty name means no frame was chosen, so neither cache is asked and the handler receives
    // null.
    if (name.empty()) return nullptr;
    // The frame cache comes first, so a name that is both a cached frame and an image file yields
    // the cached frame, and no image is requested.
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name)) return frame;
    Texture2D* texture = TextureCache::getInstance()->addImage(name);
    if (!texture) return nullptr;
    Size size = texture->getContentSize();
    // The rectangle starts at the origin and spans the texture's content size, so the new frame
    // shows the entire image.
    return SpriteFrame::create(texture, Rect(0, 0, size.width, size.height));
}

// An empty name gives null without a request to the texture cache; otherwise the result is
// whatever addImage returns, null included.
Texture2D* textureNamed(const std::string& name) {
    return name.empty() ? nullptr : TextureCache::getInstance()->addImage(name);
}

}  // namespace

// Ignores both arguments, since a plain node depends on neither its parent nor the reader.
// Subclasses override this to make their own class of node, and the result is autoreleased, so the
// caller must retain it or add it to a parent to keep it.
Node* NodeLoader::createNode(Node*, SceneReader*) { return Node::create(); }

// Conversion happens here once, so handlers never see the raw property. The name, text and number
// pointers refer to storage inside p and stay valid only while p does; a handler that wants to
// keep a value must copy it.
void NodeLoader::applyProperty(Node* node, Node* parent, const SceneProperty& p, SceneReader* reader) {
    const char* name = p.name.c_str();
    const char* text = p.text.c_str();
    const float* numbers = p.numbers;
    switch (p.kind) {
    case ScenePropertyKind::Position:
        // Percentages are resolved now, against the size the reader reports for the parent at this
        // moment. A later change of the parent's size does not move the node.
        return handlePosition(node, parent, name, positionOf(p, reader->parentSizeOf(parent)), reader);
    case ScenePropertyKind::Size:
        return handleSize(node, parent, name, sizeOf(p, reader->parentSizeOf(parent)), reader);
    case ScenePropertyKind::Point:
        return handlePoint(node, parent, name, Point(numbers[0], numbers[1]), reader);
    case ScenePropertyKind::PointLock:
        return handlePointLock(node, parent, name, Point(numbers[0], numbers[1]), reader);
    case ScenePropertyKind::ScaleLock:
        return handleScaleLock(node, parent, name, numbers, reader);
    case ScenePropertyKind::Degrees:
        return handleDegrees(node, parent, name, numbers[0], reader);
    case ScenePropertyKind::Integer:
        return handleInteger(node, parent, name, p.integers[0], reader);
    case ScenePropertyKind::Float:
        return handleFloat(node, parent, name, numbers[0], reader);
    case ScenePropertyKind::FloatVar:
        return handleFloatVar(node, parent, name, numbers, reader);
    case ScenePropertyKind::Check:
        return handleCheck(node, parent, name, p.bytes[0] != 0, reader);
    case ScenePropertyKind::SpriteFrame:
        return handleSpriteFrame(node, parent, name, spriteFrameNamed(p.text), reader);
    case ScenePropertyKind::Texture:
        return handleTexture(node, parent, name, textureNamed(p.text), reader);
    case ScenePropertyKind::Byte:
        return handleByte(node, parent, name, p.bytes[0], reader);
    case ScenePropertyKind::Color3:
        return handleColor3(node, parent, name, Color3B(p.bytes[0], p.bytes[1], p.bytes[2]), reader);
    case ScenePropertyKind::Color4FVar: {
        // The eight numbers are two colours of four components: the first four make the colour,
        // the last four its variance. The array lives on the stack, so the handler must not keep
        // the pointer.
        const Color4F colors[2] = {Color4F(numbers[0], numbers[1], numbers[2], numbers[3]),
                                   Color4F(numbers[4], numbers[5], numbers[6], numbers[7])};
        return handleColor4FVar(node, parent, name, colors, reader);
    }
    case ScenePropertyKind::Flip: {
        // Also a stack array, valid only during the call; any nonzero byte counts as true.
        const bool flip[2] = {p.bytes[0] != 0, p.bytes[1] != 0};
        return handleFlip(node, parent, name, flip, reader);
    }
    case ScenePropertyKind::BlendFunc:
        return handleBlendFunc(node, parent, name,
                               BlendFunc(static_cast<uint32_t>(p.factors[0]), static_cast<uint32_t>(p.factors[1])),
                               reader);
    case ScenePropertyKind::FntFile:
        return handleFntFile(node, parent, name, text, reader);
    case ScenePropertyKind::Text:
        return handleText(node, parent, name, text, reader);
    case ScenePropertyKind::FontTTF:
        return handleFontTTF(node, parent, name, text, reader);
    case ScenePropertyKind::IntegerLabeled:
        return handleIntegerLabeled(node, parent, name, p.integers[0], reader);
    case ScenePropertyKind::Block: {
        SceneBlock block;
        // The target has to be found first, because the selector is looked up on that object.
        block.target = reader->targetObject(static_cast<SceneTarget>(p.bytes[0]));
        block.selector = reader->resolveMenuItemSelector(block.target, text);
        return handleBlock(node, parent, name, block, reader);
    }
    case ScenePropertyKind::Animation:
        return handleAnimation(node, parent, name, AnimationCache::getInstance()->animationByName(p.text), reader);
    case ScenePropertyKind::SubFile:
        // The embedded file is read while the arguments are evaluated, so its root is complete
        // before the handler starts. The current node, not its parent, is passed to the reader, as
        // the root is to hang below it.
        return handleSubFile(node, parent, name, reader->readSubFile(p.text, node), reader);
    case ScenePropertyKind::String:
        return handleString(node, parent, name, text, reader);
    case ScenePropertyKind::BlockControl: {
        SceneBlockControl block;
        block.target = reader->targetObject(static_cast<SceneTarget>(p.bytes[0]));
        block.selector = reader->resolveControlSelector(block.target, text);
        // Controls carry one more value than menu items: the integer that says which control
        // events the selector is bound to.
        block.controlEvents = p.integers[0];
        return handleBlockControl(node, parent, name, block, reader);
    }
    case ScenePropertyKind::FloatScale:
        return handleFloatScale(node, parent, name, numbers[0], reader);
    case ScenePropertyKind::FloatXY:
        return handleFloatXY(node, parent, name, numbers, reader);
    }
}

// getClassName is virtual, so the message names the subclass's class even when the property fell
// through to a base handler.
void NodeLoader::unexpectedProperty(const char* name) const {
    printLog("scene file: class '%s' takes no property '%s'", getClassName(), name);
}

void NodeLoader::handlePosition(Node* node, Node*, const char* name, const Point& position, SceneReader*) {
    // The name is a C string; wrapping it in std::string compares characters, where == on two
    // pointers would compare addresses.
    if (std::string(name) == "position")
        node->setPosition(position);
    else
        unexpectedProperty(name);
}

void NodeLoader::handlePoint(Node* node, Node*, const char* name, const Point& point, SceneReader*) {
    if (std::string(name) == "anchorPoint")
        node->setAnchorPoint(point);
    else
        unexpectedProperty(name);
}

// The base knows no property of this kind, so each one is reported. The other handlers with only
// this call work alike and exist as the end of the chain for subclasses.
void NodeLoader::handlePointLock(Node*, Node*, const char* name, const Point&, SceneReader*) {
    unexpectedProperty(name);
}

void NodeLoader::handleSize(Node* node, Node*, const char* name, const Size& size, SceneReader*) {
    if (std::string(name) == "contentSize")
        node->setContentSize(size);
    else
        unexpectedProperty(name);
}

void NodeLoader::handleScaleLock(Node* node, Node*, const char* name, const float* scale, SceneReader*) {
    // Leaves before the scale array is read, so an unknown name changes nothing on the node.
    if (std::string(name) != "scale") return unexpectedProperty(name);
    // The two axes are set separately because the file may hold different factors; setScale would
    // force one value on both.
    node->setScaleX(scale[0]);
    node->setScaleY(scale[1]);
}

void NodeLoader::handleFloat(Node*, Node*, const char* name, float, SceneReader*) { unexpectedProperty(name); }

void NodeLoader::handleDegrees(Node* node, Node*, const char* name, float degrees, SceneReader*) {
    if (std::string(name) == "rotation")
        node->setRotation(degrees);
    else
        unexpectedProperty(name);
}

void NodeLoader::handleFloatScale(Node*, Node*, const char* name, float, SceneReader*) { unexpectedProperty(name); }

void NodeLoader::handleInteger(Node* node, Node*, const char* name, int value, SceneReader*) {
    if (std::string(name) == "tag")
        node->setTag(value);
    else
        unexpectedProperty(name);
}

void NodeLoader::handleIntegerLabeled(Node*, Node*, const char* name, int, SceneReader*) { unexpectedProperty(name); }

void NodeLoader::handleFloatVar(Node*, Node*, const char* name, const float*, SceneReader*) { unexpectedProperty(name); }

void NodeLoader::handleFloatXY(Node*, Node*, const char* name, const float*, SceneReader*) { unexpectedProperty(name); }

// Two names share this kind, so the string is built once and compared with each.
void NodeLoader::handleCheck(Node* node, Node*, const char* name, bool value, SceneReader*) {
    std::string property(name);
    if (property == "visible")
        node->setVisible(value);
    else if (property == "ignoreAnchorPointForPosition")
        node->ignoreAnchorPointForPosition(value);
    else
        unexpectedProperty(name);
}

// The frame was already looked up, and its image possibly loaded, by applyProperty before this
// handler reports the name.
void NodeLoader::handleSpriteFrame(Node*, Node*, const char* name, SpriteFrame*, SceneReader*) {
    unexpectedProperty(name);
}

void NodeLoader::handleAnimation(Node*, Node*, const char* name, Animation*, SceneReader*) { unexpectedProperty(name); }

void NodeLoader::handleTexture(Node*, Node*, const char* name, Texture2D*, SceneReader*) { unexpectedProperty(name); }

void NodeLoader::handleByte(Node*, Node*, const char* name, uint8_t, SceneReader*) { unexpectedProperty(name); }

void NodeLoader::handleColor3(Node*, Node*, const char* name, const Color3B&, SceneReader*) { unexpectedProperty(name); }

void NodeLoader::handleColor4FVar(Node*, Node*, const char* name, const Color4F*, SceneReader*) {
    unexpectedProperty(name);
}

void NodeLoader::handleFlip(Node*, Node*, const char* name, const bool*, SceneReader*) { unexpectedProperty(name); }

void NodeLoader::handleBlendFunc(Node*, Node*, const char* name, const BlendFunc&, SceneReader*) {
    unexpectedProperty(name);
}

void NodeLoader::handleFntFile(Node*, Node*, const char* name, const char*, SceneReader*) { unexpectedProperty(name); }

void NodeLoader::handleString(Node*, Node*, const char* name, const char*, SceneReader*) { unexpectedProperty(name); }

void NodeLoader::handleText(Node*, Node*, const char* name, const char*, SceneReader*) { unexpectedProperty(name); }

void NodeLoader::handleFontTTF(Node*, Node*, const char* name, const char*, SceneReader*) { unexpectedProperty(name); }

void NodeLoader::handleBlock(Node*, Node*, const char* name, const SceneBlock&, SceneReader*) {
    unexpectedProperty(name);
}

void NodeLoader::handleBlockControl(Node*, Node*, const char* name, const SceneBlockControl&, SceneReader*) {
    unexpectedProperty(name);
}

// Accepts any property name, so it is the one base handler that never logs. A null root, from a
// file that could not be read, adds nothing.
void NodeLoader::handleSubFile(Node* node, Node*, const char*, Node* root, SceneReader*) {
    // The root's own z order and tag are passed on because addChild's defaults, 0 and -1, would
    // otherwise stand in for the values its file gave it.
    if (root) node->addChild(root, root->getZOrder(), root->getTag());
}

}  // namespace engine
