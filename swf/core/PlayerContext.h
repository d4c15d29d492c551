#pragma once
// What every player of the process shares: the device-font and bitmap glyph providers and
// the list of live players. Players append themselves when built and leave when destroyed.

#include "swf/core/Array.h"
#include "swf/core/RefCounted.h"

namespace swf {

class BitmapGlyphProvider;
class GlyphProvider;
class Player;
class TextureCache;
struct InitializationParameters;

class PlayerContext : public RefCounted {
public:
    explicit PlayerContext(const InitializationParameters& params);
    ~PlayerContext() override;
    PlayerContext(const PlayerContext&) = delete;
    PlayerContext& operator=(const PlayerContext&) = delete;

    GlyphProvider* getGlyphProvider() const { return m_glyphProvider; }
    BitmapGlyphProvider* getBitmapGlyphProvider() const { return m_bitmapGlyphProvider; }
    // The atlases of the two glyph providers (not owned), null while a provider has none.
    TextureCache* getGlyphAtlas() const { return m_glyphAtlas; }
    TextureCache* getBitmapGlyphAtlas() const { return m_bitmapGlyphAtlas; }
    void setGlyphAtlases(TextureCache* glyphs, TextureCache* bitmapGlyphs) {
        m_glyphAtlas = glyphs;
        m_bitmapGlyphAtlas = bitmapGlyphs;
    }

    const array<Player*>& getPlayers() const { return m_players; }
    void addPlayer(Player* player);
    // The first matching entry leaves the list.
    void removePlayer(Player* player);

    int getContextValue() const { return m_contextValue; }
    // The serial number of a new movie definition: 0, 1, 2, ...
    int takeMovieSerial() { return m_movieSerial++; }

private:
    GlyphProvider* m_glyphProvider = nullptr;
    BitmapGlyphProvider* m_bitmapGlyphProvider = nullptr;
    TextureCache* m_glyphAtlas = nullptr;
    TextureCache* m_bitmapGlyphAtlas = nullptr;
    array<Player*> m_players;
    int m_contextValue = 0;
    int m_movieSerial = 0;
};

}  // namespace swf
