#pragma once
// Services that the player library's start-up and shutdown call but that live above this
// core: the render back end, the two glyph providers with their atlases and the bytecode
// disassembler. Their
// subsystems install them before the first initialize; a service left empty is skipped
// (no renderer, no glyph provider, nothing to clear).

namespace swf {

class BitmapGlyphProvider;
class GlyphProvider;
class RenderHandler;
class TextureCache;
struct InitializationParameters;

struct LibraryServices {
    RenderHandler* (*createRenderHandler)(const InitializationParameters& params) = nullptr;
    GlyphProvider* (*createGlyphProvider)(int textureWidth, int textureHeight, float scale) = nullptr;
    void (*destroyGlyphProvider)(GlyphProvider* provider) = nullptr;
    // No cache when either size is 0.
    BitmapGlyphProvider* (*createBitmapGlyphProvider)(int cacheWidth, int cacheHeight) = nullptr;
    void (*destroyBitmapGlyphProvider)(BitmapGlyphProvider* provider) = nullptr;
    // The glyph atlas of a provider, null when it has none; the context keeps them for the
    // renderer, which uploads what was written to them before it draws.
    TextureCache* (*glyphAtlasOf)(GlyphProvider* provider) = nullptr;
    TextureCache* (*bitmapGlyphAtlasOf)(BitmapGlyphProvider* provider) = nullptr;
    void (*clearDisasm)() = nullptr;
};

void setLibraryServices(const LibraryServices& services);
const LibraryServices& getLibraryServices();

}  // namespace swf
