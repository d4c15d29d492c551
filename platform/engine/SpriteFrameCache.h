#pragma once
// Named rectangles of textures (sprite frames) and named frame sequences (animations),
// cached for the whole game.

#include <map>
#include <string>
#include <vector>

#include "platform/engine/Texture2D.h"

namespace engine {

// A rectangle of a texture (in texture pixels, origin top-left). A frame packed into an
// atlas may be trimmed and rotated. The rectangle's size is the trimmed picture's as shown;
// a rotated picture lies in the texture turned a quarter clockwise, covering the
// rectangle's height across and its width down from the rectangle's origin. The original
// size is the untrimmed picture's, and the offset is where the trimmed part's centre lies
// from the untrimmed centre.
class SpriteFrame : public Ref {
public:
    // Untrimmed and unrotated: the original size is the rectangle's.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect);  // autoreleased
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated, const Point& offset,
                               const Size& originalSize);  // autoreleased
    ~SpriteFrame() override;
    Texture2D* getTexture() const { return m_texture; }
    const Rect& getRect() const { return m_rect; }
    bool isRotated() const { return m_rotated; }
    const Point& getOffset() const { return m_offset; }
    const Size& getOriginalSize() const { return m_originalSize; }

private:
    SpriteFrame() = default;
    Texture2D* m_texture = nullptr;  // retained
    Rect m_rect;
    bool m_rotated = false;
    Point m_offset;
    Size m_originalSize;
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
