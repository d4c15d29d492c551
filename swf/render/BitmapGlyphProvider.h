#pragma once
// Finds bitmap fonts: maps a font name and style to a loaded bitmap font by asking the
// host for the font file. Only ".fnt" paths are bitmap fonts; every answer, a missing font
// included, is remembered per font key (the name, "B" when bold, "I" when italic,
// compared without regard to case). The subclass reads the file format.

#include "swf/core/Memory.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/String.h"
#include "swf/core/StringHash.h"
#include "swf/render/BitmapFontEntity.h"
#include "swf/render/BitmapGlyphTextureCache.h"

namespace swf {

class BitmapGlyphProvider {
public:
    SWF_PLAYER_ALLOCATED

    // No atlas unless both sizes are positive.
    BitmapGlyphProvider(int cacheWidth, int cacheHeight);
    virtual ~BitmapGlyphProvider();
    BitmapGlyphProvider(const BitmapGlyphProvider&) = delete;
    BitmapGlyphProvider& operator=(const BitmapGlyphProvider&) = delete;

    bitmap_font_entity* get_font_entity(const String& name, bool bold, bool italic);

    BitmapGlyphTextureCache* getAtlas() const { return m_atlas; }

protected:
    // A font read from the path (whole or glyph by glyph), or null.
    virtual bitmap_font_entity* get_font_entity_impl(const String& path, bool loadWhole) = 0;

private:
    stringi_hash<smart_ptr<bitmap_font_entity>> m_entities;
    BitmapGlyphTextureCache* m_atlas = nullptr;
};

// The provider of ".fnt" files.
class default_bitmap_glyph_provider : public BitmapGlyphProvider {
public:
    default_bitmap_glyph_provider(int cacheWidth, int cacheHeight) : BitmapGlyphProvider(cacheWidth, cacheHeight) {}

protected:
    bitmap_font_entity* get_font_entity_impl(const String& path, bool loadWhole) override;
};

}  // namespace swf
