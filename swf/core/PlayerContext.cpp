/*
 * Builds and tears down the state that players share, taking the glyph providers from optional
 * callbacks in the library services. A callback that is not set leaves its provider or atlas null,
 * so pointers are tested before they are used. The player list holds plain pointers and does not
 * own the players.
 */
#include "swf/core/PlayerContext.h"

#include "swf/core/InitializationParameters.h"
#include "swf/core/LibraryServices.h"

namespace swf {

PlayerContext::PlayerContext(const InitializationParameters& params) : m_contextValue(params.m_contextValue) {
    const LibraryServices& services = getLibraryServices();
    if (services.createGlyphProvider)
        m_glyphProvider = services.createGlyphProvider(params.m_glyphTextureWidth, params.m_glyphTextureHeight,
                                                       params.m_glyphScale);
    if (services.createBitmapGlyphProvider)
        m_bitmapGlyphProvider =
            services.createBitmapGlyphProvider(params.m_bitmapGlyphCacheWidth, params.m_bitmapGlyphCacheHeight);
    // Each atlas lookup takes a provider as its argument, so this runs after both providers were
    // made; a missing provider or callback gives a null atlas.
    setGlyphAtlases(m_glyphProvider && services.glyphAtlasOf ? services.glyphAtlasOf(m_glyphProvider) : nullptr,
                    m_bitmapGlyphProvider && services.bitmapGlyphAtlasOf
                        ? services.bitmapGlyphAtlasOf(m_bitmapGlyphProvider)
                        : nullptr);
}

PlayerContext::~PlayerContext() {
    const LibraryServices& services = getLibraryServices();
    // The atlases come from the providers, so these pointers are cleared before the providers go
    // and cannot be left dangling.
    setGlyphAtlases(nullptr, nullptr);
    if (m_glyphProvider && services.destroyGlyphProvider) services.destroyGlyphProvider(m_glyphProvider);
    m_glyphProvider = nullptr;
    if (m_bitmapGlyphProvider && services.destroyBitmapGlyphProvider)
        services.destroyBitmapGlyphProvider(m_bitmapGlyphProvider);
    m_bitmapGlyphProvider = nullptr;
    m_players.resize(0);
    m_players.reserve(0);
}

void PlayerContext::addPlayer(Player* player) { m_players.push_back(player); }

void PlayerContext::removePlayer(Player* player) {
    for (int i = 0; i < m_players.size(); ++i) {
        if (m_players[i] != player) continue;
        m_players.remove(i);
        return;
    }
}

}  // namespace swf
