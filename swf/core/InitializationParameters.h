#pragma once
// What the host hands to the player library's start-up.

namespace swf {

class HostInterface;

struct InitializationParameters {
    // Copied into the default context; the player reads nothing of it.
    int m_contextValue = 0;
    int m_reserved[4] = {0, 0, 0, 0};
    HostInterface* m_hostInterface = nullptr;
    // The device-font glyph texture (the host passes 1024 x 1024).
    int m_glyphTextureWidth = 0;
    int m_glyphTextureHeight = 0;
    // The bitmap glyph cache; 0 x 0 means no cache.
    int m_bitmapGlyphCacheWidth = 0;
    int m_bitmapGlyphCacheHeight = 0;
    float m_glyphScale = 1.0f;
};

}  // namespace swf
