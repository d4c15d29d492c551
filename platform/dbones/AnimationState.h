#pragma once
// One playing animation: its playhead (seconds into the animation, across loops), its
// fade weight, and one timeline state per bone the animation moves; bones it does not
// move are hidden while it controls the displays.
//
// Events, queued on the armature when it listens for them: 101 when the fade-in starts,
// 106 when it completes, 102 when a fade-out starts, 107 when it completes (the state is
// then taken out), 103 when the playhead first moves, 105 when a loop ends, 104 when the
// last loop ends, and 301 for each main-timeline frame with an event code it enters.

#include <memory>
#include <string>
#include <vector>

#include "Classes/DBonesHash.h"
#include "Classes/StringFindKey.h"

namespace dbones {

class Animation;
class Armature;
class Bone;
class TimelineState;
struct AnimationData;

class AnimationState {
public:
    AnimationState(Armature* armature, const AnimationData* clip, unsigned layer, std::string group,
                   bool displayControl);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // Starts the fade-in. clipScale: how much faster than the data's pace the animation
    // plays; loop: the number of plays, 0 or less for ever.
    void fadeIn(float fadeInTime, float clipScale, int loop, bool pauseBeforeFadeInComplete);
    // Starts a fade-out (once); pause stops the playhead meanwhile.
    void fadeOut(float fadeOutTime, bool pause);

    // Fades and moves the playhead by passedTime, then samples the timelines.
    void advanceTime(float passedTime);
    // Blends the samples into the bones at the fade weight.
    void blend() const;
    void forgetBone(const Bone* bone);
    // The timeline state of a bone the animation moves, or null.
    TimelineState* getTimelineState(const StringFindKey& bone) const;

    const AnimationData* getClip() const { return m_clip; }
    const StringFindKey& getName() const;
    Armature* getArmature() const { return m_armature; }
    const std::string& getGroup() const { return m_group; }
    bool getDisplayControl() const { return m_displayControl; }
    float getFadeWeight() const { return m_fadeWeight; }
    bool isFadingOut() const { return m_fade == Fade::Out || m_fade == Fade::Done; }
    bool isFadedOut() const { return m_fade == Fade::Done; }

    int getLoopCount() const { return m_loopCount; }
    int getLoop() const { return m_loop; }
    unsigned getLayer() const { return m_layer; }
    float getFadeInTime() const { return m_fadeInTime; }
    float getTotalTime() const;
    float getCurrentTime() const { return m_currentTime; }
    float getTimeScale() const { return m_timeScale; }
    bool getIsPlaying() const { return m_isPlaying && !m_isComplete; }
    bool getIsComplete() const { return m_isComplete; }
    void setCurrentTime(float seconds);
    void setTimeScale(float scale) { m_timeScale = scale; }
    // Stops the playhead at a frame of the animation's frame rate.
    void gotoAndStopFrame(float frame);
    void play() { m_isPlaying = true; }
    void stop() { m_isPlaying = false; }

private:
    enum class Fade { In, None, Out, Done };

    void queue(short type);
    void movePlayhead(float step);
    // Where the playhead is within the current loop, 0 to 1.
    float progress() const;
    void enterMainFrame(size_t index);

    Armature* m_armature;
    const AnimationData* m_clip;
    unsigned m_layer;
    std::string m_group;
    bool m_displayControl;

    Fade m_fade = Fade::None;
    float m_fadeWeight = 1;
    float m_fadeStartWeight = 1;
    float m_fadeTotal = 0;
    float m_fadeTime = 0;
    float m_fadeInTime = 0;
    bool m_fadeInReported = false;
    bool m_pauseBeforeFadeInComplete = false;
    bool m_pausedByFadeOut = false;

    float m_currentTime = 0;
    float m_timeScale = 1;
    float m_clipScale = 1;
    int m_loop = 0;
    int m_loopCount = 0;
    bool m_isPlaying = true;
    bool m_isComplete = false;
    bool m_started = false;
    long m_mainFrameIndex = -1;

    std::vector<std::unique_ptr<TimelineState>> m_timelines;
    Hash<StringFindKey, TimelineState*, StringFindHashFunctor> m_timelineByBone;
    std::vector<Bone*> m_hiddenBones;
};

}  // namespace dbones
