#include "swf/render/TextureCache.h"

#include "swf/core/PlayerContext.h"

namespace swf {

namespace {

void unlockAtlas(TextureCache* atlas) {
    if (!atlas || !atlas->getLockedPixels()) return;
    if (BitmapInfo* bitmap = atlas->getBitmap()) bitmap->unlock();
    atlas->setLockedPixels(nullptr);
}

}  // namespace

void TextureCache::unlockAll(PlayerContext* context) {
    if (!context) return;
    unlockAtlas(context->getGlyphAtlas());
    unlockAtlas(context->getBitmapGlyphAtlas());
}

}  // namespace swf
