#pragma once
// The glyph atlases' common part as the render back end sees it: a bitmap whose pixels the
// atlas writes between draws, the pointer to those pixels while they are locked, and the
// allocation counter that grows by one at every region the atlas hands out (glyph caches
// compare it to know that a recording may refer to an evicted region). A player context
// has up to two atlases, one per glyph provider; without fonts it has none.

#include <cstdint>

#include "swf/core/Memory.h"
#include "swf/core/SmartPtr.h"
#include "swf/runtime/BitmapInfo.h"

namespace swf {

class PlayerContext;

class TextureCache {
public:
    SWF_PLAYER_ALLOCATED

    explicit TextureCache(BitmapInfo* bitmap) : m_bitmap(bitmap) {}
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    BitmapInfo* getBitmap() const { return m_bitmap.get_ptr(); }
    uint64_t getUseCounter() const { return m_useCounter; }
    // A region was handed out.
    void countUse() { ++m_useCounter; }

    // The atlas writes its pixels through the bitmap's lock; they reach the texture at
    // the next unlock.
    uint8_t* getLockedPixels() const { return m_lockedPixels; }
    void setLockedPixels(uint8_t* pixels) { m_lockedPixels = pixels; }

    // For each atlas of the context written since the last call: unlocks its bitmap (which
    // uploads the changed pixels) and marks it unlocked. Nothing for a null context or one
    // without atlases.
    static void unlockAll(PlayerContext* context);

private:
    smart_ptr<BitmapInfo> m_bitmap;
    uint64_t m_useCounter = 0;
    uint8_t* m_lockedPixels = nullptr;
};

}  // namespace swf
