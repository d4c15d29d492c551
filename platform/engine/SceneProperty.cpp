/*
 * Turns the stored form of one property or custom value into a plain struct without touching any
 * engine object. The leading kind or type byte decides which fields are read and in what order;
 * the others keep what the struct held, so callers pass a fresh one. On failure the reason is in
 * the stream and the struct may be partly filled. An unknown kind ends the parse, because the
 * length of its value cannot be known.
 */
#include "platform/engine/SceneProperty.h"

#include "platform/engine/SceneFileStream.h"

namespace engine {

namespace {

// count must not exceed the 8 elements of numbers; it is not checked here.
bool readFloats(SceneFileStream& stream, SceneProperty& property, int count) {
    for (int i = 0; i < count; ++i)
        if (!stream.readFloat(property.numbers[i])) return false;
    return true;
}

// count must not exceed the 3 elements of bytes.
bool readBytes(SceneFileStream& stream, SceneProperty& property, int count) {
    for (int i = 0; i < count; ++i)
        if (!stream.readByte(property.bytes[i])) return false;
    return true;
}

}  // namespace

bool readSceneProperty(SceneFileStream& stream, SceneProperty& property) {
    uint8_t kind = 0;
    if (!stream.readByte(kind) || !stream.readString(property.name)) return false;
    // Tested before the cast, so the switch below sees only kinds 0 to 27.
    if (kind >= kScenePropertyKindCount) return stream.fail("unknown property kind");
    property.kind = static_cast<ScenePropertyKind>(kind);
    switch (property.kind) {
    case ScenePropertyKind::Position:
    case ScenePropertyKind::Size:
        // Nine bytes in file order: two floats into numbers[0] and numbers[1], then the unit type
        // into bytes[0]. The && keeps that order and stops at the first failed read.
        return readFloats(stream, property, 2) && readBytes(stream, property, 1);
    case ScenePropertyKind::Point:
    case ScenePropertyKind::PointLock:
    case ScenePropertyKind::ScaleLock:
    case ScenePropertyKind::FloatVar:
    case ScenePropertyKind::FloatXY:
        return readFloats(stream, property, 2);
    case ScenePropertyKind::Degrees:
    case ScenePropertyKind::Float:
    case ScenePropertyKind::FloatScale:
        return readFloats(stream, property, 1);
    case ScenePropertyKind::Integer:
    case ScenePropertyKind::IntegerLabeled:
        return stream.readInt(property.integers[0]);
    case ScenePropertyKind::Check:
    case ScenePropertyKind::Byte:
        return readBytes(stream, property, 1);
    case ScenePropertyKind::Flip:
        return readBytes(stream, property, 2);
    case ScenePropertyKind::Color3:
        return readBytes(stream, property, 3);
    case ScenePropertyKind::Color4FVar:
        // Fills the whole array: the colour in numbers[0] to numbers[3], its variance in
        // numbers[4] to numbers[7].
        return readFloats(stream, property, 8);
    case ScenePropertyKind::BlendFunc:
        return stream.readInt(property.factors[0]) && stream.readInt(property.factors[1]);
    case ScenePropertyKind::SpriteFrame:
    case ScenePropertyKind::Texture:
    case ScenePropertyKind::FntFile:
    case ScenePropertyKind::Text:
    case ScenePropertyKind::FontTTF:
    case ScenePropertyKind::Animation:
    case ScenePropertyKind::SubFile:
    case ScenePropertyKind::String:
        // These kinds are stored alike, so text is kept as read and its meaning is left to whoever
        // applies the property.
        return stream.readString(property.text);
    case ScenePropertyKind::Block:
        return stream.readString(property.text) && readBytes(stream, property, 1);
    case ScenePropertyKind::BlockControl:
        // The selector goes to text, the target to bytes[0] and the control events to integers[0].
        return stream.readString(property.text) && readBytes(stream, property, 1) &&
               stream.readInt(property.integers[0]);
    }
    // A kind added to the enum and to the count, but not to the switch, ends here.
    return stream.fail("unknown property kind");
}

bool readSceneCustomValue(SceneFileStream& stream, SceneCustomValue& value) {
    uint8_t type = 0;
    if (!stream.readByte(type)) return false;
    // The enum has a fixed underlying type, so casting an unknown byte is well defined; it matches
    // no case and falls through to the failure at the end.
    switch (static_cast<SceneCustomType>(type)) {
    case SceneCustomType::Int:
        value.type = SceneCustomType::Int;
        return stream.readInt(value.intValue);
    case SceneCustomType::Float:
        value.type = SceneCustomType::Float;
        return stream.readFloat(value.floatValue);
    case SceneCustomType::Bool: {
        uint8_t flag = 0;
        value.type = SceneCustomType::Bool;
        if (!stream.readByte(flag)) return false;
        value.boolValue = flag != 0;
        return true;
    }
    case SceneCustomType::String:
        value.type = SceneCustomType::String;
        return stream.readString(value.stringValue);
    }
    return stream.fail("unknown custom property type");
}

}  // namespace engine
