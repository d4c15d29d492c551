/*
 * Keeps sprite frames and animations alive by name through reference counts. A frame holds its
 * texture, an animation holds its frames, and each cache holds one reference per entry, given back
 * when the entry is replaced or removed. Lookups hand out the stored pointer without retaining it,
 * so a caller that keeps one past its removal from the cache needs its own reference.
 */
#include "platform/engine/SpriteFrameCache.h"

namespace engine {

namespace {
template <class Map>
void releaseAll(Map& map) {
    for (auto& entry : map) entry.second->release();
    map.clear();
}
}  // namespace

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
    return create(texture, rect, false, Point(), rect.size);
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Point& offset,
                                 const Size& originalSize) {
    auto* frame = new SpriteFrame;
    if (texture) texture->retain();
    frame->m_texture = texture;
    frame->m_rect = rect;
    frame->m_rotated = rotated;
    frame->m_offset = offset;
    frame->m_originalSize = originalSize;
    frame->autorelease();
    return frame;
}

SpriteFrame::~SpriteFrame() { safeRelease(m_texture); }

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache* cache = new SpriteFrameCache;
    return cache;
}

// Retaining first lets the same frame be added again under its name: the release of the old entry
// then cannot destroy it.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    frame->retain();
    auto it = m_frames.find(name);
    if (it != m_frames.end()) {
        it->second->release();
        it->second = frame;
        return;
    }
    m_frames[name] = frame;
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : it->second;
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        // A count of 1 is the cache's own reference. A frame stored under two names counts at
        // least 2, so it stays.
        if (it->second->getReferenceCount() != 1) {
            ++it;
            continue;
        }
        it->second->release();
        it = m_frames.erase(it);
    }
}

void SpriteFrameCache::removeSpriteFrames() { releaseAll(m_frames); }

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delay) {
    auto* animation = new Animation;
    for (SpriteFrame* frame : frames) {
        // Nulls are skipped, so {A, null, B} gives two frames. A frame listed twice is retained
        // twice, matching the destructor's release per entry.
        if (!frame) continue;
        frame->retain();
        animation->m_frames.push_back(frame);
    }
    animation->m_delay = delay;
    animation->autorelease();
    return animation;
}

Animation::~Animation() {
    for (SpriteFrame* frame : m_frames) frame->release();
}

AnimationCache* AnimationCache::getInstance() {
    static AnimationCache* cache = new AnimationCache;
    return cache;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation) return;
    animation->retain();
    // This may release the very animation being added, which the retain above keeps alive.
    removeAnimationByName(name);
    m_animations[name] = animation;
}

Animation* AnimationCache::animationByName(const std::string& name) const {
    auto it = m_animations.find(name);
    return it == m_animations.end() ? nullptr : it->second;
}

void AnimationCache::removeAnimationByName(const std::string& name) {
    auto it = m_animations.find(name);
    if (it == m_animations.end()) return;
    it->second->release();
    m_animations.erase(it);
}

void AnimationCache::removeAllAnimations() { releaseAll(m_animations); }

}  // namespace engine
