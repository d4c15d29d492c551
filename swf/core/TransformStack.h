#pragma once
// Stack of 4x4 transforms, each with the display object that pushed it.

#include "swf/core/Array.h"
#include "swf/core/Transform.h"

namespace swf {

class Character;

class TransformStack {
public:
    void pushTransform(const Transform& transform, Character* pusher);
    // Shrinks both stacks by one; nothing on an empty stack.
    void popTransform();
    // The top transform and the object that pushed it; the identity and null when empty.
    Character* getCompositeTransform(Transform& out) const;
    int size() const { return m_transforms.size(); }
    void clear();

private:
    array<Transform> m_transforms;
    array<Character*> m_pushers;
};

}  // namespace swf
