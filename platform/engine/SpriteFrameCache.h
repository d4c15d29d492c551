#pragma once
// Named rectangles of textures (sprite frames) and named frame sequences (animations),
// cached for the whole game.

#include <map>
#include <string>
#include <vector>

#include "platform/engine/Texture2D.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(Texture2D* texture, const Rect& rect);  // autoreleased
    ~SpriteFrame() override;
    Texture2D* getTexture() const { return m_texture; }
    const Rect& getRect() const { return m_rect; }

private:
    SpriteFrame() = default;
    Texture2D* m_texture = nullptr;  // retained
    Rect m_rect;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* spriteFrameByName(const std::string& name) const;
    // Drops the frames nobody else holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    size_t size() const { return m_frames.size(); }

private:
    SpriteFrameCache() = default;
    std::map<std::string, SpriteFrame*> m_frames;
};

class Animation : public Ref {
public:
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delay);  // autoreleased
    ~Animation() override;
    const std::vector<SpriteFrame*>& getFrames() const { return m_frames; }
    float getDelayPerUnit() const { return m_delay; }

private:
    Animation() = default;
    std::vector<SpriteFrame*> m_frames;  // retained
    float m_delay = 0;
};

class AnimationCache {
public:
    static AnimationCache* getInstance();

    void addAnimation(Animation* animation, const std::string& name);
    Animation* animationByName(const std::string& name) const;
    void removeAnimationByName(const std::string& name);
    void removeAllAnimations();
    size_t size() const { return m_animations.size(); }

private:
    AnimationCache() = default;
    std::map<std::string, Animation*> m_animations;
};

}  // namespace engine
