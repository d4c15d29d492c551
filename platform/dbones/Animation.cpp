/*
 * Turns play requests into animation states and drives them step by step. gotoAndPlay looks up a
 * clip, settles the timing, fades out matching states and appends a new one to its layer.
 * advanceTime then moves the states on, blends them into the armature's bones, takes out those
 * that have faded and starts the animations requested meanwhile. A state is owned here throughout:
 * first in m_layers, then in m_retired until purgeRetiredStates deletes it, so a pointer handed
 * out lasts no longer than that.
 */
#include "platform/dbones/Animation.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/dbones/AnimationState.h"
#include "platform/dbones/ArmatureData.h"
#include "platform/dbones/Armature.h"
#include "platform/dbones/Bone.h"
#include "platform/dbones/BytesType.h"
#include "platform/engine/ScriptEngine.h"

namespace dbones {

Animation::Animation(Armature* armature) : m_armature(armature) {}

Animation::~Animation() {
    engine::scriptObjectEnded(this);
    for (auto& layer : m_layers)
        for (AnimationState* state : layer.second) delete state;
    // A retired state has already left m_layers, so no state is deleted twice.
    for (AnimationState* state : m_retired) delete state;
}

// Keeps plain pointers into data, which must therefore outlive their use here. States already
// playing are left as they are.
void Animation::setAnimationData(const ArmatureData* data) {
    m_animations.clear();
    if (!data) return;
    for (const auto& animation : data->animations) m_animations.push_back(animation.get());
}

bool Animation::hasAnimation(const StringFindKey& name) const {
    return std::any_of(m_animations.begin(), m_animations.end(), [&](const AnimationData* a) { return a->name == name; });
}

AnimationState* Animation::gotoAndPlay(const StringFindKey& name, float fadeInTime, float duration, float loop,
                                       unsigned layer, const std::string& group, int fadeOutMode, bool displayControl,
                                       bool pauseFadeOut, bool pauseFadeIn) {
    m_lastRequest = PlayRequest{name,  fadeInTime,  duration,       loop,         layer,
                                group, fadeOutMode, displayControl, pauseFadeOut, pauseFadeIn};
    auto it = std::find_if(m_animations.begin(), m_animations.end(),
                           [&](const AnimationData* a) { return a->name == name; });
    if (it == m_animations.end()) return nullptr;
    const AnimationData* clip = *it;
    m_isPlaying = true;
    // The negated test also catches NaN, which a plain "< 0" would let through. The next line
    // repeats it for the clip's own value and turns an infinite time into 0.
    if (!(fadeInTime >= 0)) fadeInTime = clip->fadeInTime;
    if (!(fadeInTime >= 0) || !std::isfinite(fadeInTime)) fadeInTime = 0;
    float ownScale = clip->scale > 0 && std::isfinite(clip->scale) ? clip->scale : 1;
    // For a clip of duration 2 and scale 1.5, no given duration means playing for 3, so clipScale
    // is 2 / 3; a given duration of 0.5 makes it 4. A zero duration on either side leaves it at 1,
    // avoiding a division by zero.
    float playDuration = duration >= 0 ? duration : clip->duration * ownScale;
    float clipScale = playDuration > 0 && clip->duration > 0 ? clip->duration / playDuration : 1;
    if (!std::isfinite(clipScale)) clipScale = 1;
    int loopCount = clip->loop;
    // Clamped first because casting an out-of-range float to int is undefined. In range the
    // fraction is dropped: 2.9 gives 2.
    if (!std::isnan(loop)) loopCount = loop >= static_cast<float>(INT_MAX) ? INT_MAX
                                     : loop <= static_cast<float>(INT_MIN) ? INT_MIN
                                                                           : static_cast<int>(loop);

    // Must come before the new state enters m_layers, or the new state could match the mode and be
    // faded out too.
    fadeOutStates(layer, group, fadeOutMode, fadeInTime, pauseFadeOut);
    auto* state = new AnimationState(m_armature, clip, layer, group, displayControl);
    state->fadeIn(fadeInTime, clipScale, loopCount, pauseFadeIn);
    m_layers[layer].push_back(state);
    m_lastState = state;
    return state;
}

void Animation::fadeOutStates(unsigned layer, const std::string& group, int mode, float fadeOutTime, bool pause) {
    for (auto& entry : m_layers) {
        for (AnimationState* state : entry.second) {
            bool sameLayer = entry.first == layer;
            bool sameGroup = state->getGroup() == group;
            bool match = false;
            switch (mode) {
                case FOM_ALL: match = true; break;
                case FOM_SAME_LAYER: match = sameLayer; break;
                case FOM_SAME_GROUP: match = sameGroup; break;
                case FOM_SAME_LAYER_AND_GROUP: match = sameLayer && sameGroup; break;
                default: break;  // FOM_NONE and numbers that are no mode
            }
            if (match) state->fadeOut(fadeOutTime, pause);
        }
    }
}

void Animation::play() {
    if (m_animations.empty()) return;
    if (!m_lastState) {
        gotoAndPlay(m_animations.front()->name);
        return;
    }
    if (!m_isPlaying) {
        m_isPlaying = true;
        return;
    }
    // Already playing, so the last animation starts anew. Only its name carries over: layer, group
    // and timing are gotoAndPlay's defaults.
    gotoAndPlay(m_lastState->getName());
}

void Animation::stop() { m_isPlaying = false; }

bool Animation::getIsPlaying() const { return m_isPlaying && !getIsComplete(); }

bool Animation::getIsComplete() const {
    if (!m_lastState || !m_lastState->getIsComplete()) return false;
    for (const auto& entry : m_layers)
        for (const AnimationState* state : entry.second)
            if (!state->getIsComplete()) return false;
    return true;
}

StringFindKey Animation::getLastAnimationName() const {
    return m_lastState ? m_lastState->getName() : BytesType::BLANK_KEY;
}

AnimationState* Animation::getState(const StringFindKey& name, unsigned layer) const {
    auto it = m_layers.find(layer);
    if (it == m_layers.end()) return nullptr;
    // Newest first, so a replayed animation is found rather than its older namesake still fading
    // out.
    for (auto s = it->second.rbegin(); s != it->second.rend(); ++s)
        if ((*s)->getName() == name) return *s;
    return nullptr;
}

std::vector<AnimationState*> Animation::getStates(unsigned layer) const {
    auto it = m_layers.find(layer);
    return it == m_layers.end() ? std::vector<AnimationState*>() : it->second;
}

void Animation::advanceTime(float passedTime) {
    // While stopped the step is 0, yet the states still blend, so the bones keep their pose.
    float step = m_isPlaying ? passedTime * m_timeScale : 0;
    if (!std::isfinite(step)) step = 0;
    const std::vector<Bone*>& bones = m_armature->getBones();
    for (Bone* bone : bones) bone->beginBlend();
    for (auto layer = m_layers.rbegin(); layer != m_layers.rend(); ++layer) {
        std::vector<AnimationState*>& states = layer->second;
        for (AnimationState* state : states) state->advanceTime(step);
        // The newest state of a layer decides the displays.
        for (auto s = states.rbegin(); s != states.rend(); ++s) (*s)->blend();
        for (Bone* bone : bones) bone->endLayer();
    }
    for (auto layer = m_layers.begin(); layer != m_layers.end();) {
        std::vector<AnimationState*>& states = layer->second;
        // retire closes the gap in states, so i stays put: with A, B, C and B faded, C moves to
        // index 1 and is tested next. The emptied layer is erased only afterwards, as retire
        // leaves the map entry in place.
        for (size_t i = 0; i < states.size();) {
            if (states[i]->isFadedOut())
                retire(states[i]);  // erases it from states
            else
                ++i;
        }
        layer = states.empty() ? m_layers.erase(layer) : std::next(layer);
    }
    std::vector<StringFindKey> actions;
    // Swapped out first, so an action requested while these start waits for the next step.
    // Starting them after the loops keeps gotoAndPlay from changing m_layers during iteration.
    actions.swap(m_pendingActions);
    for (const StringFindKey& name : actions) gotoAndPlay(name);
}

void Animation::retire(AnimationState* state) {
    auto layer = m_layers.find(state->getLayer());
    if (layer != m_layers.end()) {
        auto& states = layer->second;
        states.erase(std::remove(states.begin(), states.end(), state), states.end());
    }
    // Keeps play and the name queries off a state about to be deleted; play then starts from the
    // first animation again.
    if (m_lastState == state) m_lastState = nullptr;
    m_retired.push_back(state);
}

void Animation::purgeRetiredStates() {
    std::vector<AnimationState*> retired;
    retired.swap(m_retired);
    for (AnimationState* state : retired) delete state;
}

void Animation::forgetBone(DBObject* object) {
    if (!object || !object->isBone()) return;
    auto* bone = static_cast<Bone*>(object);
    for (auto& entry : m_layers)
        for (AnimationState* state : entry.second) state->forgetBone(bone);
    // Retired states exist until the purge, so they must drop the bone as well.
    for (AnimationState* state : m_retired) state->forgetBone(bone);
}

}  // namespace dbones
