// Fuzzes the ".fnt" bitmap-font reader: the input's first byte picks whether the font is
// read whole or glyph by glyph and the pixel size, the rest is the file. Every slot's
// glyph is decoded, laid out and copied into an RGBA atlas.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "swf/core/HostInterface.h"
#include "swf/core/InitializationParameters.h"
#include "swf/core/Library.h"
#include "swf/core/Rect.h"
#include "swf/render/BitmapGlyphProvider.h"
#include "swf/render/DefaultBitmapFontEntity.h"
#include "tests/support/swf/RecordingRenderHandler.h"

using namespace swf;

namespace {

// The most slots looked at per input, so that a large table stays quick.
constexpr int kSlotsTried = 64;

class FuzzHost : public HostInterface {
public:
    void removeTexture(const char*) override {}
    void removeTexture(TextureHandle) override {}
};

const std::string& fontPath() {
    static const std::string path = "/tmp/fnt_fuzzer_" + std::to_string(getpid()) + ".fnt";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzHost host;
    static default_bitmap_glyph_provider* provider = [] {
        testsupport::RecordingRenderHandler::install();
        InitializationParameters params;
        params.m_hostInterface = &host;
        initialize(params);
        return new default_bitmap_glyph_provider(256, 256);
    }();
    if (size < 1) return 0;
    FILE* file = std::fopen(fontPath().c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);

    const bool loadWhole = data[0] & 1;
    const int pixelSize = data[0] >> 1;
    smart_ptr<default_bitmap_font_entity> font = new default_bitmap_font_entity(provider, fontPath().c_str(), loadWhole);
    const int slots = font->getSlotCount() < kSlotsTried ? font->getSlotCount() : kSlotsTried;
    for (int slot = -1; slot <= slots; ++slot) {
        const int64_t wide = int64_t(font->getFirstCode()) + slot;
        if (wide < INT32_MIN || wide > INT32_MAX) continue;
        const int code = int(wide);
        bitmap_glyph_data glyph;
        bitmap_glyph_metrics metrics;
        font->getCharImage(&glyph, code, pixelSize, &metrics);
        Rect bounds;
        float advance = 0;
        font->getCharImage(code, pixelSize, &bounds, &advance);
        provider->getAtlas()->get_glyph_region(code, font.get_ptr(), pixelSize, bounds);
    }
    font = nullptr;
    provider->getAtlas()->reset();
    return 0;
}
