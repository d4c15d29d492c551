#pragma once
// Writes scene files (platform/engine/SceneFile.h) for tests: a node with its class,
// member assignment, properties, custom properties and children, and the whole file.
//
//   SceneNodeWriter root("Layer");
//   root.member(engine::SceneTarget::Owner, "A").position("position", 10, 20);
//   root.child(SceneNodeWriter("Node").member(engine::SceneTarget::Owner, "B"));
//   std::string bytes = root.file();

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/SceneFile.h"

namespace testsupport {

class SceneNodeWriter {
public:
    explicit SceneNodeWriter(const std::string& className) : m_className(className) {}

    SceneNodeWriter& member(engine::SceneTarget target, const std::string& name);

    // Properties, by the shape of their value.
    SceneNodeWriter& position(const std::string& name, float x, float y,
                              engine::ScenePositionType type = engine::ScenePositionType::Points);
    SceneNodeWriter& size(const std::string& name, float width, float height,
                          engine::ScenePositionType type = engine::ScenePositionType::Points);
    // Point, PointLock, ScaleLock, FloatVar, FloatXY.
    SceneNodeWriter& pair(engine::ScenePropertyKind kind, const std::string& name, float a, float b);
    // Degrees, Float, FloatScale.
    SceneNodeWriter& number(engine::ScenePropertyKind kind, const std::string& name, float value);
    // Integer, IntegerLabeled.
    SceneNodeWriter& integer(engine::ScenePropertyKind kind, const std::string& name, int32_t value);
    // Check, Byte.
    SceneNodeWriter& byte(engine::ScenePropertyKind kind, const std::string& name, uint8_t value);
    // SpriteFrame, Texture, FntFile, Text, FontTTF, Animation, SubFile, String.
    SceneNodeWriter& text(engine::ScenePropertyKind kind, const std::string& name, const std::string& value);
    SceneNodeWriter& color3(const std::string& name, uint8_t r, uint8_t g, uint8_t b);
    // The colour and its variance, r g b a each.
    SceneNodeWriter& color4FVar(const std::string& name, const float (&values)[8]);
    SceneNodeWriter& flip(const std::string& name, bool x, bool y);
    SceneNodeWriter& blendFunc(const std::string& name, int32_t source, int32_t destination);
    SceneNodeWriter& block(const std::string& name, const std::string& selector, engine::SceneTarget target);
    SceneNodeWriter& blockControl(const std::string& name, const std::string& selector, engine::SceneTarget target,
                                  int32_t events);

    SceneNodeWriter& customInt(const std::string& name, int32_t value);
    SceneNodeWriter& customString(const std::string& name, const std::string& value);

    SceneNodeWriter& child(const SceneNodeWriter& node);

    // The node's bytes, and a whole file with this node as root.
    std::string bytes() const;
    std::string file() const;

private:
    SceneNodeWriter& beginProperty(engine::ScenePropertyKind kind, const std::string& name);

    std::string m_className;
    engine::SceneTarget m_target = engine::SceneTarget::None;
    std::string m_member;
    std::string m_properties;
    uint32_t m_propertyCount = 0;
    std::string m_customs;
    uint32_t m_customCount = 0;
    std::vector<std::string> m_children;
};

// Encodings of the file's values.
void appendCount(std::string& out, uint32_t value);
void appendString(std::string& out, const std::string& value);
void appendInt(std::string& out, int32_t value);
void appendFloat(std::string& out, float value);

}  // namespace testsupport
