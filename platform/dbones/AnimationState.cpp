/*
 * Runs one playing animation: each advance steps the fade, moves the playhead unless a pausing
 * fade holds it, enters the main frame under it and samples the bone timelines at one shared
 * progress from 0 to 1. blend then passes those samples on at the current fade weight. Fades run
 * on the raw passed time, while the playhead also follows the time scales. Events are only queued
 * on the armature here, so their handlers do not run in the middle of an advance.
 */
#include "platform/dbones/AnimationState.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Classes/DBonesEvent.h"
#include "platform/dbones/Animation.h"
#include "platform/dbones/AnimationData.h"
#include "platform/dbones/Armature.h"
#include "platform/dbones/Bone.h"
#include "platform/dbones/TimelineState.h"
#include "platform/engine/ScriptEngine.h"

namespace dbones {

// Sorts the armature's present bones once into moved and hidden ones. m_timelines owns the
// timeline states; m_timelineByBone only points into it, so an entry must leave both together.
AnimationState::AnimationState(Armature* armature, const AnimationData* clip, unsigned layer, std::string group,
                               bool displayControl)
    : m_armature(armature), m_clip(clip), m_layer(layer), m_group(std::move(group)), m_displayControl(displayControl) {
    const std::vector<Bone*>& bones = m_armature->getBones();
    m_timelineByBone.reserveForBulk(static_cast<int>(bones.size()));
    for (Bone* bone : bones) {
        const TransformTimeline* timeline = m_clip->getTimeline(bone->getName());
        if (!timeline) {
            m_hiddenBones.push_back(bone);
            continue;
        }
        m_timelines.push_back(std::make_unique<TimelineState>(this, bone, timeline));
        m_timelineByBone.set(bone->getName(), m_timelines.back().get());
    }
}

// Scripts that kept the state hold a null object from here on.
AnimationState::~AnimationState() { engine::scriptObjectEnded(this); }

const StringFindKey& AnimationState::getName() const { return m_clip->name; }

// Leaves the playhead alone and only sets up the fade. With a fadeInTime of 0 the next advanceTime
// gives weight 1 and queues both FADE_IN and FADE_IN_COMPLETE.
void AnimationState::fadeIn(float fadeInTime, float clipScale, int loop, bool pauseBeforeFadeInComplete) {
    m_fade = Fade::In;
    m_fadeWeight = 0;
    m_fadeTime = 0;
    m_fadeTotal = fadeInTime;
    m_fadeInTime = fadeInTime;
    m_clipScale = clipScale;
    m_loop = loop;
    m_pauseBeforeFadeInComplete = pauseBeforeFadeInComplete;
}

void AnimationState::fadeOut(float fadeOutTime, bool pause) {
    // A second call changes nothing, so the first fade-out keeps its length and its pause choice.
    if (isFadingOut()) return;
    m_fade = Fade::Out;
    // Fading starts from the weight reached so far, to avoid a jump: cut off at 0.4, the weight is
    // 0.2 halfway through the fade-out.
    m_fadeStartWeight = m_fadeWeight;
    m_fadeTime = 0;
    m_fadeTotal = fadeOutTime > 0 ? fadeOutTime : 0;
    m_pausedByFadeOut = pause;
    queue(EventEx::FADE_OUT);
}

void AnimationState::queue(short type) {
    // Listeners are checked when the event arises, so one added later in the same advance does not
    // get it.
    if (m_armature->hasEventListener(type)) m_armature->queueEvent(std::make_unique<AnimationEventEx>(type, this));
}

float AnimationState::getTotalTime() const { return m_clip->duration; }

void AnimationState::advanceTime(float passedTime) {
    if (m_fade == Fade::In) {
        // Reported on the first advance rather than in fadeIn, and once in the life of the state,
        // as the flag is not cleared.
        if (!m_fadeInReported) {
            m_fadeInReported = true;
            queue(EventEx::FADE_IN);
        }
        m_fadeTime += passedTime;
        // With 0.1 of 0.4 seconds passed the weight is 0.25; a total of 0 skips the division.
        m_fadeWeight = m_fadeTotal > 0 ? std::min(1.0f, m_fadeTime / m_fadeTotal) : 1;
        if (m_fadeWeight >= 1) {
            m_fadeWeight = 1;
            m_fade = Fade::None;
            queue(EventEx::FADE_IN_COMPLETE);
        }
    } else if (m_fade == Fade::Out) {
        m_fadeTime += passedTime;
        m_fadeWeight = m_fadeTotal > 0 ? m_fadeStartWeight * std::max(0.0f, 1 - m_fadeTime / m_fadeTotal) : 0;
        if (m_fadeWeight <= 0) {
            m_fadeWeight = 0;
            m_fade = Fade::Done;
            queue(EventEx::FADE_OUT_COMPLETE);
        }
    }
    // Judged after the fade has moved: a fade-in that completes in this step no longer holds the
    // playhead, while a finished fade-out that paused still does.
    bool held = (m_fade == Fade::In && m_pauseBeforeFadeInComplete) || (isFadingOut() && m_pausedByFadeOut);
    if (m_isPlaying && !m_isComplete && !held) {
        if (!m_started) {
            m_started = true;
            queue(EventEx::START);
        }
        movePlayhead(passedTime * m_timeScale * m_clipScale);
    }
    float p = progress();
    size_t frames = m_clip->frames.size();
    if (frames > 0) {
        float position = p * m_clip->duration;
        size_t i = m_mainFrameIndex < 0 ? 0 : static_cast<size_t>(m_mainFrameIndex);
        // The search goes on from the last frame, or from the first when the playhead has moved
        // back through a loop or a seek. Frames stepped over are not entered, only the one it ends
        // on.
        if (i >= frames || position < m_clip->frames[i]->position) i = 0;
        while (i + 1 < frames && m_clip->frames[i + 1]->position <= position) ++i;
        if (static_cast<long>(i) != m_mainFrameIndex) {
            m_mainFrameIndex = static_cast<long>(i);
            enterMainFrame(i);
        }
    }
    // Runs for a held or stopped playhead too, so a seek while stopped still shows.
    for (auto& timeline : m_timelines) timeline->update(p);
}

void AnimationState::movePlayhead(float step) {
    // A NaN or infinite step would stay in m_currentTime and spoil every later step.
    if (!std::isfinite(step)) return;
    // A negative time scale plays backwards and stops at 0.
    m_currentTime = std::max(0.0f, m_currentTime + step);
    float total = m_clip->duration;
    if (!(total > 0)) {
        // Nothing to play through: a counted animation is done at once.
        if (m_loop > 0) {
            m_loopCount = m_loop;
            m_isComplete = true;
            queue(EventEx::COMPLETE);
        }
        return;
    }
    // Counts whole loops from the start: 2.5 seconds of a 1 second animation give 2. The cap is
    // needed because converting a double beyond the int range is undefined.
    double loops = std::floor(static_cast<double>(m_currentTime) / total);
    int done = loops >= INT_MAX ? INT_MAX : static_cast<int>(loops);
    if (m_loop > 0 && done >= m_loop) {
        // Only loops before the last are reported here. With 3 loops, going from 1 done to 3
        // queues LOOP_COMPLETE and COMPLETE, but from 2 to 3 just COMPLETE.
        if (m_loopCount < m_loop - 1) queue(EventEx::LOOP_COMPLETE);
        m_loopCount = m_loop;
        m_currentTime = static_cast<float>(static_cast<double>(m_loop) * total);
        m_isComplete = true;
        queue(EventEx::COMPLETE);
        return;
    }
    // However many loops one step crosses, they are reported once.
    if (done > m_loopCount) queue(EventEx::LOOP_COMPLETE);
    // May also go down when the playhead runs backwards, so a loop end crossed again is reported
    // again.
    m_loopCount = done;
}

float AnimationState::progress() const {
    float total = m_clip->duration;
    if (!(total > 0)) return m_isComplete ? 1 : 0;
    // At the end the time is a whole number of loops, whose remainder would be 0 and show the
    // first pose instead of the last.
    if (m_isComplete) return 1;
    float within = std::fmod(m_currentTime, total);
    return std::clamp(within / total, 0.0f, 1.0f);
}

void AnimationState::enterMainFrame(size_t index) {
    const Frame& frame = *m_clip->frames[index];
    if (frame.event != Frame::kNoEvent && m_armature->hasEventListener(EventEx::ANIMATION_FRAME_EVENT))
        m_armature->queueEvent(
            std::make_unique<FrameEventEx>(EventEx::ANIMATION_FRAME_EVENT, frame.event, this, nullptr));
    // Actions are requested whether or not anyone listens for frame events.
    if (frame.hasAction) m_armature->getAnimation()->requestAction(frame.action);
}

void AnimationState::blend() const {
    for (const auto& timeline : m_timelines) timeline->blend(m_fadeWeight, m_displayControl);
    if (!m_displayControl || !(m_fadeWeight > 0)) return;
    for (Bone* bone : m_hiddenBones) bone->blendDisplay(false, Bone::kDisplayUncontrolled);
}

// The bone must still be alive, as its name is the key to erase.
void AnimationState::forgetBone(const Bone* bone) {
    m_hiddenBones.erase(std::remove(m_hiddenBones.begin(), m_hiddenBones.end(), bone), m_hiddenBones.end());
    auto it = std::find_if(m_timelines.begin(), m_timelines.end(),
                           [&](const auto& t) { return t->getBone() == bone; });
    if (it == m_timelines.end()) return;
    m_timelineByBone.erase(bone->getName());
    m_timelines.erase(it);
}

TimelineState* AnimationState::getTimelineState(const StringFindKey& bone) const {
    TimelineState* const* state = m_timelineByBone.find(bone);
    return state ? *state : nullptr;
}

// Seconds count across loops, and no events are queued. For 3 loops of 2 seconds, 5 gives 2 loops
// done and still playing; 7 is cut to 6 and complete. Seeking back before the end makes a complete
// animation playable again.
void AnimationState::setCurrentTime(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    m_currentTime = seconds;
    float total = m_clip->duration;
    if (!(total > 0)) return;
    double loops = std::floor(static_cast<double>(seconds) / total);
    m_loopCount = loops >= INT_MAX ? INT_MAX : static_cast<int>(loops);
    m_isComplete = m_loop > 0 && m_loopCount >= m_loop;
    if (m_isComplete) {
        m_loopCount = m_loop;
        m_currentTime = static_cast<float>(static_cast<double>(m_loop) * total);
    }
}

void AnimationState::gotoAndStopFrame(float frame) {
    float rate = static_cast<float>(m_clip->frameRate);
    // Frame 15 at a rate of 30 is 0.5 seconds; without a rate it goes to the start.
    setCurrentTime(rate > 0 ? frame / rate : 0);
    m_isPlaying = false;
}

}  // namespace dbones
