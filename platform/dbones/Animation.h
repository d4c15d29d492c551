#pragma once
// The animation controller of an armature: plays its animations as animation states in
// layers (higher layers blend over lower ones) and groups, fading new states in and old
// ones out.
//
// Fade-out modes of gotoAndPlay, for the states already playing: FOM_ALL fades out every
// state, FOM_NONE none, FOM_SAME_LAYER those of the new state's layer, FOM_SAME_GROUP
// those of its group in any layer, FOM_SAME_LAYER_AND_GROUP those of its layer and group.

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/StringFindKey.h"

namespace dbones {

class AnimationState;
class Armature;
class DBObject;
struct AnimationData;
struct ArmatureData;

class Animation {
public:
    enum FadeOutMode {
        FOM_ALL = 0,
        FOM_NONE = 1,
        FOM_SAME_LAYER = 2,
        FOM_SAME_GROUP = 4,
        FOM_SAME_LAYER_AND_GROUP = 8,
    };

    // The arguments of a gotoAndPlay as the caller gave them, before any default is
    // taken from the animation data.
    struct PlayRequest {
        StringFindKey name;
        float fadeInTime = -1;
        float duration = -1;
        float loop = std::numeric_limits<float>::quiet_NaN();
        unsigned layer = 0;
        std::string group;
        int fadeOutMode = FOM_SAME_LAYER_AND_GROUP;
        bool displayControl = true;
        bool pauseFadeOut = true;
        bool pauseFadeIn = true;
    };

    explicit Animation(Armature* armature);
    ~Animation();

    // The animations come from the armature data (null: none).
    void setAnimationData(const ArmatureData* data);
    bool hasAnimation(const StringFindKey& name) const;

    // Plays an animation; null when there is none of that name. fadeInTime < 0 takes the
    // animation's own, duration < 0 plays at the animation's own pace, loop NaN takes the
    // animation's own count (0 or less: for ever). displayControl: the state decides what
    // the slots show; pauseFadeOut: the states faded out stop their playheads meanwhile;
    // pauseFadeIn: the new state's playhead waits for its fade-in to complete.
    AnimationState* gotoAndPlay(const StringFindKey& name, float fadeInTime = -1, float duration = -1,
                                float loop = std::numeric_limits<float>::quiet_NaN(), unsigned layer = 0, const std::string& group = std::string(),
                                int fadeOutMode = FOM_SAME_LAYER_AND_GROUP, bool displayControl = true,
                                bool pauseFadeOut = true, bool pauseFadeIn = true);
    // Resumes, or plays the first animation when nothing was played yet.
    void play();
    void stop();
    bool getIsPlaying() const;
    // True when every state has completed (and there is one).
    bool getIsComplete() const;
    float getTimeScale() const { return m_timeScale; }
    void setTimeScale(float scale) { m_timeScale = scale; }

    AnimationState* getLastAnimationState() const { return m_lastState; }
    // The last play request, played or not (nothing asked yet: the defaults, no name).
    const PlayRequest& getLastPlayRequest() const { return m_lastRequest; }
    // The name of the last animation played; the empty key while nothing plays.
    StringFindKey getLastAnimationName() const;
    AnimationState* getState(const StringFindKey& name, unsigned layer = 0) const;
    // The states of a layer, oldest first.
    std::vector<AnimationState*> getStates(unsigned layer) const;

    // One step: states advance and blend into the bones, layer by layer from the top;
    // animations named by the frames' actions start afterwards.
    void advanceTime(float passedTime);
    // States taken out (faded out, or replaced) end here, once their events are out.
    void purgeRetiredStates();
    // Drops the timeline states of a bone leaving the armature.
    void forgetBone(DBObject* bone);
    // Asks for an animation to start after this step (a main-timeline frame's action).
    void requestAction(const StringFindKey& name) { m_pendingActions.push_back(name); }

private:
    void fadeOutStates(unsigned layer, const std::string& group, int mode, float fadeOutTime, bool pause);
    void retire(AnimationState* state);

    Armature* m_armature;
    std::vector<const AnimationData*> m_animations;
    // By layer; any number a script gives is a layer, so they are kept sparse.
    std::map<unsigned, std::vector<AnimationState*>> m_layers;
    std::vector<AnimationState*> m_retired;
    std::vector<StringFindKey> m_pendingActions;
    AnimationState* m_lastState = nullptr;
    PlayRequest m_lastRequest;
    bool m_isPlaying = false;
    float m_timeScale = 1;
};

}  // namespace dbones
