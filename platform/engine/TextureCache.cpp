/*
 * Keeps a map in which each entry owns one reference to its texture, behind a single instance made
 * on first use. Lookups return that texture without adding a reference, so a caller that needs it
 * past a removal or a purge must retain it. Reloading works from the image each texture kept, not
 * from the file.
 */
#include "platform/engine/TextureCache.h"

#include "platform/engine/FileUtils.h"
#include "platform/engine/Log.h"

namespace engine {

namespace {
TextureCache* s_cache = nullptr;
}

TextureCache* TextureCache::getInstance() {
    if (!s_cache) s_cache = new TextureCache;
    return s_cache;
}

void TextureCache::purgeSharedTextureCache() {
    delete s_cache;
    s_cache = nullptr;
}

TextureCache::~TextureCache() { removeAllTextures(); }

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    // The full path is the key, so different names that resolve to the same file share one
    // texture.
    std::string key = FileUtils::getInstance()->fullPathForFilename(path.c_str());
    auto it = m_textures.find(key);
    if (it != m_textures.end()) return it->second;
    Image* image = new Image;
    Texture2D* texture = nullptr;
    if (image->initWithImageFile(path)) {
        texture = new Texture2D;
        if (texture->initWithImage(image)) {
            m_textures[key] = texture;
        } else {
            // A failed upload leaves no entry, so the next request for this path tries again.
            texture->release();
            texture = nullptr;
        }
    } else {
        printLog("TextureCache: cannot read image %s", path.c_str());
    }
    // The texture took its own reference in initWithImage; this drops the one from new, which also
    // frees the image after a failed load.
    image->release();
    return texture;
}

Texture2D* TextureCache::addUIImage(Image* image, const std::string& key) {
    if (!image) return nullptr;
    if (!key.empty()) {
        auto it = m_textures.find(key);
        if (it != m_textures.end()) return it->second;
    }
    auto* texture = new Texture2D;
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    if (key.empty()) {
        // Without a key no entry owns the texture, so the caller must retain it to keep it.
        texture->autorelease();
        return texture;
    }
    m_textures[key] = texture;
    return texture;
}

Texture2D* TextureCache::textureForKey(const std::string& key) const {
    auto it = m_textures.find(key);
    if (it != m_textures.end()) return it->second;
    // A key from addUIImage matches as it stands; a file name may match only once resolved as
    // addImage does.
    std::string full = FileUtils::getInstance()->fullPathForFilename(key.c_str());
    it = m_textures.find(full);
    return it == m_textures.end() ? nullptr : it->second;
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second == texture) {
            it->second->release();
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = m_textures.find(key);
    if (it == m_textures.end()) return;
    it->second->release();
    m_textures.erase(it);
}

void TextureCache::removeUnusedTextures() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // A count of 1 means that only the cache's own reference is left.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    for (auto& entry : m_textures) entry.second->release();
    m_textures.clear();
}

void TextureCache::reloadAllTextures() {
    for (auto& entry : m_textures) entry.second->reload();
    Texture2D::reloadStringTextures();
}

}  // namespace engine
