#pragma once
// One bone's timeline within a playing animation state: finds the frame at the state's
// progress, tweens towards the next frame with the frame's easing (or the animation's,
// when it has one), and reports the frames it enters (event 302, and an action starts an
// animation of the bone's child armature).

#include <cstddef>

#include "platform/dbones/Geometry.h"

namespace dbones {

class AnimationState;
class Bone;
struct TransformTimeline;

class TimelineState {
public:
    TimelineState(AnimationState* state, Bone* bone, const TransformTimeline* timeline);

    // Samples at progress (0 to 1) through the state's animation.
    void update(float progress);
    // Blends the sample into the bone.
    void blend(float weight, bool displayControl) const;

    Bone* getBone() const { return m_bone; }
    const DBTransform& getDelta() const { return m_delta; }

    // The easing curve: 0 linear, up to 1 easing out, down to -1 easing in, above 1 in
    // and out (by the part above 1).
    static float ease(float progress, float easing);

private:
    void enterFrame(size_t index);

    AnimationState* m_state;
    Bone* m_bone;
    const TransformTimeline* m_timeline;
    long m_frameIndex = -1;
    DBTransform m_delta{0, 0, 0, 0, 0, 0};
    float m_zOrder = 0;
    bool m_visible = true;
    int m_displayIndex = 0;
    bool m_hasColor = false;
    ColorTransform m_color;
};

}  // namespace dbones
