#pragma once
// The player's host on the engine: fonts (every request gets the system font), textures
// from image files through the engine's texture cache or from engine images under keys of
// its own, their release, and the player's log lines into the engine log.

#include <cstdint>

#include "swf/core/HostInterface.h"

class CTextureManager : public swf::HostInterface {
public:
    // The process's one manager, made on first use.
    static CTextureManager* sharedManager();

    CTextureManager() = default;
    ~CTextureManager() override;

    bool getFont(const swf::FontDescriptor& font, swf::FontInfos& out) override;
    // The texture of the image file (loaded by the engine's texture cache), one reference
    // taken for the caller; null when the file cannot be read.
    swf::TextureHandle getTexture(const char* name, swf::TextureInfos& out) override;
    swf::TextureHandle getTexture(const char* name, swf::Size& out) override;
    // A new texture of the engine image under the key "_CTextureManager_<n>".
    swf::TextureHandle getTexture(void* image) override;
    void removeTexture(const char* name) override;
    // Gives back one reference; a texture that only the cache holds then leaves the cache.
    void removeTexture(swf::TextureHandle texture) override;
    void logMessage(bool error, const char* text) override;

    // The number the next image texture's key gets.
    uint64_t nextKeyNumber() const { return m_counter; }

private:
    uint64_t m_counter = 0;
};
