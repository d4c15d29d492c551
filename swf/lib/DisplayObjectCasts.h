#pragma once
// The display object or movie clip an object is, by its type id, or null.

#include "swf/core/TypeIds.h"
#include "swf/runtime/SpriteInstance.h"

namespace swf {

inline Character* asCharacter(ASObject* object) {
    return object && object->is(AS_CHARACTER) ? static_cast<Character*>(object) : nullptr;
}

inline SpriteInstance* asSprite(ASObject* object) {
    return object && object->is(AS_SPRITE) ? static_cast<SpriteInstance*>(object) : nullptr;
}

}  // namespace swf
