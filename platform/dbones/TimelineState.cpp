/*
 * Samples one bone's key frames at a given progress and passes the result to the bone. update
 * finds the frame in force and stores its tweened pose, z order and colour, with its display
 * choice, in members; blend then hands these over with a weight, so it gives nothing until update
 * has found a frame. Entering a different frame also queues the frame's event on the armature and
 * requests its action from the child armature's animation.
 */
#include "platform/dbones/TimelineState.h"

#include <algorithm>
#include <cmath>

#include "Classes/DBonesEvent.h"
#include "platform/dbones/Animation.h"
#include "platform/dbones/AnimationData.h"
#include "platform/dbones/AnimationState.h"
#include "platform/dbones/Armature.h"
#include "platform/dbones/Bone.h"
#include "platform/dbones/DataDerivation.h"

namespace dbones {

namespace {

constexpr float kPi = 3.14159265358979323846f;

float lerp(float a, float b, float p) { return a + (b - a) * p; }

ColorTransform lerpColor(const ColorTransform& a, const ColorTransform& b, float p) {
    ColorTransform c;
    c.alphaOffset = lerp(a.alphaOffset, b.alphaOffset, p);
    c.redOffset = lerp(a.redOffset, b.redOffset, p);
    c.greenOffset = lerp(a.greenOffset, b.greenOffset, p);
    c.blueOffset = lerp(a.blueOffset, b.blueOffset, p);
    c.alphaMultiplier = lerp(a.alphaMultiplier, b.alphaMultiplier, p);
    c.redMultiplier = lerp(a.redMultiplier, b.redMultiplier, p);
    c.greenMultiplier = lerp(a.greenMultiplier, b.greenMultiplier, p);
    c.blueMultiplier = lerp(a.blueMultiplier, b.blueMultiplier, p);
    return c;
}

}  // namespace

TimelineState::TimelineState(AnimationState* state, Bone* bone, const TransformTimeline* timeline)
    : m_state(state), m_bone(bone), m_timeline(timeline) {}

float TimelineState::ease(float progress, float easing) {
    float value;
    if (easing > 1) {
        value = 0.5f * (1 - std::cos(progress * kPi));
        easing -= 1;
    } else if (easing > 0) {
        value = 1 - (1 - progress) * (1 - progress);
    } else if (easing < 0) {
        value = progress * progress;
        easing = -easing;
    } else {
        return progress;
    }
    // Keeps the result between the straight line and the full curve: -3 acts as -1, and 2.5,
    // already reduced to 1.5, acts as 1.
    easing = std::min(easing, 1.0f);
    return (value - progress) * easing + progress;
}

void TimelineState::update(float progress) {
    const TransformTimeline& timeline = *m_timeline;
    size_t count = timeline.frames.size();
    if (count == 0) return;
    // A zero, negative or non-finite scale counts as 1, so the division below has a positive
    // divisor.
    float scale = timeline.scale > 0 && std::isfinite(timeline.scale) ? timeline.scale : 1;
    float t = progress / scale + timeline.offset;
    if (!std::isfinite(t)) t = 0;
    // Wraps into one pass: 1.25 becomes 0.25 and -0.25 becomes 0.75. Exactly 1 is kept, so the end
    // of the clip shows the last frame and not the first.
    if (t > 1 || t < 0) t -= std::floor(t);
    float position = t * timeline.duration;

    // The search goes on from the last frame found and restarts at 0 when the position has moved
    // back, as after a loop. Only the frame it lands on is entered; frames stepped over report
    // nothing.
    size_t i = m_frameIndex < 0 ? 0 : static_cast<size_t>(m_frameIndex);
    if (i >= count || position < timeline.frame(i).position) i = 0;
    while (i + 1 < count && timeline.frame(i + 1).position <= position) ++i;
    if (static_cast<long>(i) != m_frameIndex) {
        m_frameIndex = static_cast<long>(i);
        enterFrame(i);
    }

    const TransformFrame& frame = timeline.frame(i);
    m_visible = frame.visible;
    m_displayIndex = frame.displayIndex;
    float clipEasing = m_state->getClip()->tweenEasing;
    float easing = std::isnan(clipEasing) ? frame.tweenEasing : clipEasing;
    // The last frame, a NaN easing and a frame without length hold their own values; the length is
    // a divisor below.
    if (i + 1 >= count || std::isnan(easing) || !(frame.duration > 0)) {
        m_delta = frame.transform;
        m_zOrder = frame.zOrder;
        m_hasColor = frame.hasColor;
        if (frame.hasColor) m_color = frame.color;
        return;
    }
    const TransformFrame& next = timeline.frame(i + 1);
    float p = ease(std::clamp((position - frame.position) / frame.duration, 0.0f, 1.0f), easing);
    const DBTransform& a = frame.transform;
    const DBTransform& b = next.transform;
    // Each unit of tweenRotate adds a full turn to the angle between the two frames, spread over
    // the tween by p.
    float turn = 2 * kPi * static_cast<float>(frame.tweenRotate);
    m_delta.x = lerp(a.x, b.x, p);
    m_delta.y = lerp(a.y, b.y, p);
    m_delta.skewX = a.skewX + (normalizeRadian(b.skewX - a.skewX) + turn) * p;
    m_delta.skewY = a.skewY + (normalizeRadian(b.skewY - a.skewY) + turn) * p;
    m_delta.scaleX = lerp(a.scaleX, b.scaleX, p);
    m_delta.scaleY = lerp(a.scaleY, b.scaleY, p);
    m_zOrder = lerp(frame.zOrder, next.zOrder, p);
    // A frame without colour counts as the default ColorTransform, so colour fades in or out when
    // only one side has it.
    m_hasColor = frame.hasColor || next.hasColor;
    if (m_hasColor)
        m_color = lerpColor(frame.hasColor ? frame.color : ColorTransform(),
                            next.hasColor ? next.color : ColorTransform(), p);
}

// Visibility and display index can't be mixed, so they are passed whole, and only with display
// control and a positive weight.
void TimelineState::blend(float weight, bool displayControl) const {
    if (m_frameIndex < 0) return;
    m_bone->blendTransform(m_delta, m_zOrder, m_hasColor ? &m_color : nullptr, weight);
    if (displayControl && weight > 0) m_bone->blendDisplay(m_visible, m_displayIndex);
}

void TimelineState::enterFrame(size_t index) {
    const TransformFrame& frame = m_timeline->frame(index);
    Armature* armature = m_state->getArmature();
    // The event object is built only when someone listens for it.
    if (frame.event != Frame::kNoEvent && armature->hasEventListener(EventEx::BONE_FRAME_EVENT))
        armature->queueEvent(std::make_unique<FrameEventEx>(EventEx::BONE_FRAME_EVENT, frame.event, m_state, m_bone));
    if (frame.hasAction)
        if (Armature* child = m_bone->getChildArmature()) child->getAnimation()->requestAction(frame.action);
}

}  // namespace dbones
