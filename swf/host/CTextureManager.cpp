/*
 * Serves the Flash player's requests for fonts, textures and log output from the engine. Textures
 * come from the engine's shared cache, either by name or from an image in memory. Each handle
 * handed out carries one reference of its own, which the caller gives back through removeTexture
 * with that handle.
 */
#include "swf/host/CTextureManager.h"

#include <cstdio>

#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Platform.h"
#include "platform/engine/TextureCache.h"

CTextureManager* CTextureManager::sharedManager() {
    // Created on the first call and shared by all callers.
    static CTextureManager s_manager;
    return &s_manager;
}

CTextureManager::~CTextureManager() = default;

bool CTextureManager::getFont(const swf::FontDescriptor&, swf::FontInfos& out) {
    // The device's system font, wherever this platform keeps it.
    out.m_path = engine::Platform::systemFontPath().c_str();
    out.m_loadIntoMemory = true;
    return true;
}

swf::TextureHandle CTextureManager::getTexture(const char* name, swf::TextureInfos& out) {
    // The cast selects the Size overload; without it this function would call itself without end.
    swf::TextureHandle texture = getTexture(name, static_cast<swf::Size&>(out));
    if (!texture) return nullptr;
    // The engine's textures are as large as their images.
    out.m_internalWidth = out.m_width;
    out.m_internalHeight = out.m_height;
    return texture;
}

swf::TextureHandle CTextureManager::getTexture(const char* name, swf::Size& out) {
    engine::Texture2D* texture = name ? engine::TextureCache::getInstance()->addImage(name) : nullptr;
    if (!texture) return nullptr;
    out.m_width = texture->getPixelsWide();
    out.m_height = texture->getPixelsHigh();
    // This is the caller's own reference, besides the one the cache holds.
    texture->retain();
    return texture;
}

swf::TextureHandle CTextureManager::getTexture(void* image) {
    if (!image) return nullptr;
    char key[64];
    // The counter gives each image its own cache key, so two images never share an entry.
    std::snprintf(key, sizeof key, "_CTextureManager_%lld", static_cast<long long>(m_counter));
    ++m_counter;
    engine::Texture2D* texture =
        engine::TextureCache::getInstance()->addUIImage(static_cast<engine::Image*>(image), key);
    if (!texture) return nullptr;
    texture->retain();
    return texture;
}

// Removing by name does nothing; textures are given up by handle.
void CTextureManager::removeTexture(const char*) {}

void CTextureManager::removeTexture(swf::TextureHandle handle) {
    engine::Texture2D* texture = static_cast<engine::Texture2D*>(handle);
    if (!texture) return;
    // The caller's reference and the cache's are all that is left: the texture goes.
    if (texture->getReferenceCount() <= 2) engine::TextureCache::getInstance()->removeTexture(texture);
    // Released last, so the pointer stays valid during the cache removal. With a count of 3
    // someone else still uses the texture, so it stays cached and only drops to 2.
    texture->release();
}

void CTextureManager::logMessage(bool, const char* text) { engine::printLogText(text ? text : ""); }
