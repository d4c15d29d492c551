/*
 * Wraps making, ending and atlas lookup of the two glyph providers in plain functions, and puts
 * their addresses into the library's service table, through which providers are then made and
 * ended. Each create function pairs with the destroy function installed beside it: what one makes
 * with new, the other deletes.
 */
#include "swf/render/GlyphProviders.h"

#include "swf/core/LibraryServices.h"
#include "swf/render/BitmapGlyphProvider.h"
#include "swf/render/GlyphProvider.h"

namespace swf {

namespace {

GlyphProvider* createGlyphProvider(int width, int height, float scale) {
    return new GlyphProvider(width, height, scale);
}

void destroyGlyphProvider(GlyphProvider* provider) { delete provider; }

BitmapGlyphProvider* createBitmapGlyphProvider(int width, int height) {
    return new default_bitmap_glyph_provider(width, height);
}

void destroyBitmapGlyphProvider(BitmapGlyphProvider* provider) { delete provider; }

TextureCache* glyphAtlasOf(GlyphProvider* provider) { return provider->getAtlas(); }

TextureCache* bitmapGlyphAtlasOf(BitmapGlyphProvider* provider) { return provider->getAtlas(); }

}  // namespace

void installGlyphProviders() {
    // Changes a local copy and stores it back whole, so entries not assigned here keep their
    // values.
    LibraryServices services = getLibraryServices();
    services.createGlyphProvider = &createGlyphProvider;
    services.destroyGlyphProvider = &destroyGlyphProvider;
    services.createBitmapGlyphProvider = &createBitmapGlyphProvider;
    services.destroyBitmapGlyphProvider = &destroyBitmapGlyphProvider;
    services.glyphAtlasOf = &glyphAtlasOf;
    services.bitmapGlyphAtlasOf = &bitmapGlyphAtlasOf;
    setLibraryServices(services);
}

}  // namespace swf
