#pragma once
// Textures by key: an image file's path (read through the shared file utility) or the key
// an engine image was added under. The cache holds one reference to each texture.

#include <map>
#include <string>

#include "platform/engine/Texture2D.h"

namespace engine {

class TextureCache {
public:
    static TextureCache* getInstance();
    static void purgeSharedTextureCache();

    // The texture of an image file, loaded on first use; null when it cannot be read.
    Texture2D* addImage(const std::string& path);
    // A texture for an engine image under key (an existing key returns its texture).
    Texture2D* addUIImage(Image* image, const std::string& key);
    Texture2D* textureForKey(const std::string& key) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Drops the textures nobody else holds.
    void removeUnusedTextures();
    void removeAllTextures();
    // Makes every texture again, its own and those made from text (the GL context was
    // recreated).
    void reloadAllTextures();
    size_t size() const { return m_textures.size(); }

private:
    TextureCache() = default;
    ~TextureCache();
    std::map<std::string, Texture2D*> m_textures;
};

}  // namespace engine
