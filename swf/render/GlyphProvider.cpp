/*
 * Turns a font name, style, character and pixel size into a bitmap with bounds and an advance,
 * using FreeType on font files the host names. getCharImage finds or opens the face, then looks
 * for the glyph in that face's own cache and measures it on a miss. With an atlas, measuring reads
 * only metrics and the shared atlas bitmap is returned; without one, each glyph is rendered into
 * an image of its own. Faces belong to the FreeType library made in the constructor, so they must
 * not outlive it.
 */
#include "swf/render/GlyphProvider.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "swf/core/HostInterface.h"
#include "swf/core/Library.h"
#include "swf/core/Log.h"
#include "swf/core/MemBuf.h"
#include "swf/core/Rect.h"
#include "swf/runtime/BitmapInfoFactory.h"
#include "swf/runtime/File.h"
#include "swf/runtime/FreeTypeFile.h"
#include "swf/render/FontRequest.h"
#include "swf/render/GlyphBitmap.h"

#include FT_MODULE_H

namespace swf {

namespace {

// Gives 8 for 5, and 1 for zero or less. The limit of 1 << 30 stops the shift before it overflows
// an int.
int powerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}

// The whole file, or null.
MemBuf* readWholeFile(const String& path) {
    File file(path.c_str(), "rb");
    if (file.getError() || !file.isOpen()) return nullptr;
    file.seekToEnd();
    const int size = file.tell();
    file.seek(0);
    if (size <= 0) return nullptr;
    MemBuf* bytes = new (MemHint_None) MemBuf();
    if (!bytes->resize(size) || file.readFully(bytes, size) != size) {
        destruct(bytes);
        return nullptr;
    }
    return bytes;
}

// The rendered glyph copied into an alpha image whose sides are powers of two (the width
// at least the row pitch and 4).
BitmapInfo* glyphImage(const GlyphBitmap& glyph, int* imageWidth, int* imageHeight) {
    // A pitch of 13 gives a width of 16. A blank glyph still gets a 4 by 1 image.
    const int width = powerOfTwoAtLeast(glyph.pitch() > 4 ? glyph.pitch() : 4);
    const int height = powerOfTwoAtLeast(glyph.rows() > 1 ? glyph.rows() : 1);
    uint8_t* pixels = static_cast<uint8_t*>(try_malloc_internal(size_t(width) * size_t(height)));
    if (!pixels) return nullptr;
    // Only the glyph's own bytes are copied below, so the padding to the right and underneath must
    // start at zero coverage.
    std::memset(pixels, 0, size_t(width) * size_t(height));
    for (int y = 0; y < glyph.rows(); ++y) std::memcpy(pixels + size_t(y) * width, glyph.row(y), size_t(glyph.width()));
    BitmapInfo* bitmap = render::createBitmapInfoAlpha(width, height, pixels, "Alpha");
    free_internal(pixels, 0);
    *imageWidth = width;
    *imageHeight = height;
    return bitmap;
}

}  // namespace

// Without a FreeType library the process ends here. An atlas is made only when both texture sides
// are positive; otherwise m_atlas stays null and selects the image-per-glyph path.
GlyphProvider::GlyphProvider(int textureWidth, int textureHeight, float scale) : m_scale(scale) {
    const FT_Error error = newHostFreeTypeLibrary(&m_library);
    if (error) {
        std::fprintf(stderr, "can't init FreeType!  error = %d\n", error);
        std::exit(1);
    }
    if (textureWidth > 0 && textureHeight > 0)
        m_atlas = new glyph_texture_cache(this, textureWidth, textureHeight);
}

GlyphProvider::~GlyphProvider() {
    // The map's references to faces go first, while the atlas and the library still exist.
    m_faces.clear();
    if (m_atlas) {
        m_atlas->reset();
        delete m_atlas;
        m_atlas = nullptr;
    }
    const FT_Error error = FT_Done_Library(m_library);
    if (error) std::fprintf(stderr, "can't close FreeType!  error = %d\n", error);
}

String GlyphProvider::faceKey(const String& name, bool bold, bool italic) { return fontKey(name, bold, italic); }

face_entity* GlyphProvider::get_face_entity(const String& name, bool bold, bool italic) {
    const String key = faceKey(name, bold, italic);
    smart_ptr<face_entity> cached;
    // A null entry is a hit too: it records that the host had no file, so the host is not asked
    // again.
    if (m_faces.get(key, &cached)) return cached.get_ptr();

    FontInfos infos;
    if (!askHostForFont(name, bold, italic, &infos)) {
        logError("can't find font file '%s'\n", name.c_str());
        m_faces.add(key, smart_ptr<face_entity>());
        return nullptr;
    }
    // Different names or styles can lead to the same file. They then share one face and its
    // measured glyphs, and the new key is stored beside the old one.
    for (auto it = m_faces.begin(); it != m_faces.end(); ++it) {
        face_entity* face = it->second.get_ptr();
        if (!face || std::strcmp(face->getPath().c_str(), infos.m_path.c_str()) != 0) continue;
        m_faces.add(key, it->second);
        return face;
    }
    face_entity* face = openFace(infos.m_path, infos.m_loadIntoMemory);
    // Unlike a missing file name, a failed open is not recorded, so the next request tries again.
    if (!face) {
        logError("some error opening font '%s'\n", infos.m_path.c_str());
        return nullptr;
    }
    m_faces.add(key, smart_ptr<face_entity>(face));
    return face;
}

face_entity* GlyphProvider::openFace(const String& path, bool loadIntoMemory) {
    FT_Face face = nullptr;
    if (loadIntoMemory) {
        MemBuf* bytes = readWholeFile(path);
        if (!bytes) return nullptr;
        if (FT_New_Memory_Face(m_library, bytes->data(), bytes->size(), 0, &face)) {
            destruct(bytes);
            return nullptr;
        }
        // FreeType reads from the buffer for as long as the face lives and does not copy it, so
        // the face entity receives both.
        return new face_entity(path, face, bytes);
    }
    HostInterface* host = getHostInterface();
    const String mapped = host ? host->getFile(path.c_str(), "rb") : path;
    if (!File::isFileExist(mapped.c_str())) return nullptr;
    // The host file stream maps the path itself.
    if (openHostFontFace(m_library, path.c_str(), 0, &face)) return nullptr;
    return new face_entity(path, face, nullptr);
}

// The caller owns the returned entity. Null means an unusable size, a character the face lacks, or
// a failure to load or render.
glyph_entity* GlyphProvider::measureGlyph(face_entity* entity, int code, int pixelSize) {
    FT_Face face = entity->getFace();
    const int pixels = int(float(pixelSize) * m_scale);
    // Both advances divide by the size.
    if (pixels < 1 || pixelSize < 1) return nullptr;
    // Index 0 is the face's empty box for characters it does not have.
    if (FT_Get_Char_Index(face, FT_ULong(code)) == 0) return nullptr;
    // One face serves many pixel sizes, so the size has to be set before every load.
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels))) return nullptr;

    glyph_entity* glyph = new glyph_entity();
    float xMax = 0;
    float yMax = 0;
    if (m_atlas) {
        if (FT_Load_Char(face, FT_ULong(code), FT_LOAD_DEFAULT)) {
            delete glyph;
            return nullptr;
        }
        const FT_Glyph_Metrics& metrics = face->glyph->metrics;
        // Metrics come in 1/64 pixel, and the 2 leaves a one-pixel border on each side. A width of
        // 640 is 10 pixels, so w is 12; if the region size call raises it to 16, xMax is 12 / 16 =
        // 0.75.
        int w = int(metrics.width / 64) + 2;
        int h = int(metrics.height / 64) + 2;
        TextureCache::getRegionSizeRequirement(w, h);
        xMax = float((metrics.width + 128) / 64) / float(w);
        yMax = float((metrics.height + 128) / 64) / float(h);
    } else {
        if (FT_Load_Char(face, FT_ULong(code), FT_LOAD_RENDER)) {
            delete glyph;
            return nullptr;
        }
        GlyphBitmap rendered(m_library, face->glyph);
        int imageWidth = 1;
        int imageHeight = 1;
        if (rendered.isValid()) glyph->m_bitmap = glyphImage(rendered, &imageWidth, &imageHeight);
        if (!glyph->m_bitmap) {
            delete glyph;
            return nullptr;
        }
        xMax = float(rendered.width()) / float(imageWidth);
        yMax = float(rendered.rows()) / float(imageHeight);
    }
    const FT_Glyph_Metrics& metrics = face->glyph->metrics;
    const float width = float(metrics.width);
    const float height = float(metrics.height);
    glyph->m_bounds.m_x_max = xMax;
    glyph->m_bounds.m_y_max = yMax;
    // Continuing that example, a bearing of 0 gives 64 / 768 * 0.75 = 0.0625, one pixel of 16, so
    // the origin lies just inside the border.
    glyph->m_bounds.m_x_min = width > 0 ? -((float(metrics.horiBearingX) - 64) / (width + 128)) * xMax : 0;
    glyph->m_bounds.m_y_min = height > 0 ? ((float(metrics.horiBearingY) + 64) / (height + 128)) * yMax : 0;
    // The factor 16 is 1024 / 64: at scale 1, an advance of 12 pixels at size 24 is 768 * 16 / 24
    // = 512, half an em.
    glyph->m_advance = float(metrics.horiAdvance) * 16.0f / float(pixelSize);
    return glyph;
}

BitmapInfo* GlyphProvider::getCharImage(int code, const String& name, bool bold, bool italic, int pixelSize,
                                        Rect* bounds, float* advance, face_entity** faceOut) {
    if (faceOut) *faceOut = nullptr;
    face_entity* face = get_face_entity(name, bold, italic);
    if (!face) return nullptr;
    const uint32_t key = glyphKey(code, pixelSize);
    glyph_entity* glyph = face->findGlyph(key);
    if (!glyph) {
        // The code is cut to 16 bits because the key keeps no more. A failed measurement is not
        // cached and leaves bounds and advance untouched.
        glyph = measureGlyph(face, code & 0xffff, pixelSize);
        if (!glyph) return nullptr;
        face->addGlyph(key, glyph);
    }
    if (bounds) *bounds = glyph->m_bounds;
    if (advance) *advance = glyph->m_advance;
    if (faceOut) *faceOut = face;
    return m_atlas ? m_atlas->getBitmap() : glyph->m_bitmap.get_ptr();
}

}  // namespace swf
