#pragma once
// Key frames. Times are in seconds: position is the sum of the durations before the frame.
// A frame may name an animation to switch to (action) and carry an event code.

#include <cstdint>

#include "Classes/StringFindKey.h"
#include "platform/dbones/Geometry.h"

namespace dbones {

struct Frame {
    static constexpr int kNoEvent = 0xFFFF;

    virtual ~Frame() = default;
    float position = 0;
    float duration = 0;
    bool hasAction = false;
    StringFindKey action;
    int event = kNoEvent;
};

// A frame of a bone's timeline. global is the pose in armature space as the data gives it;
// transform is, once the animation is read, the difference to the bone's bind pose
// relative to its parent. tweenEasing NaN holds the frame until the next one.
struct TransformFrame : Frame {
    bool visible = true;
    float tweenEasing = 0;
    int tweenRotate = 0;
    int displayIndex = 0;
    float zOrder = 0;
    DBTransform global;
    DBTransform transform;
    Point pivot;
    bool hasColor = false;
    ColorTransform color;
};

}  // namespace dbones
