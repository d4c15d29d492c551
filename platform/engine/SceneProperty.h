#pragma once
// One property of a scene-file node as the file states it, before any loader applies it:
// its kind, its name and the raw fields of its value (which fields a kind uses is listed
// in SceneFile.h, in file order).

#include <cstdint>
#include <string>

#include "platform/engine/SceneFile.h"

namespace engine {

class SceneFileStream;

struct SceneProperty {
    ScenePropertyKind kind = ScenePropertyKind::Position;
    std::string name;
    float numbers[8] = {};  // float32 fields
    int32_t integers[1] = {};  // the int32 field of Integer, IntegerLabeled, BlockControl
    int32_t factors[2] = {};   // BlendFunc's source and destination
    uint8_t bytes[3] = {};     // byte fields: types, flags, colours, targets
    std::string text;          // the string field (a name, a file, a selector)
};

// Reads one property; false (with the stream's reason) when the data is malformed.
bool readSceneProperty(SceneFileStream& stream, SceneProperty& property);

// A custom property's value.
struct SceneCustomValue {
    SceneCustomType type = SceneCustomType::Int;
    int32_t intValue = 0;
    float floatValue = 0;
    bool boolValue = false;
    std::string stringValue;
};

bool readSceneCustomValue(SceneFileStream& stream, SceneCustomValue& value);

}  // namespace engine
