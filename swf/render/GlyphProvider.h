#pragma once
// The device-font glyph provider: rasterises the glyphs of device fonts with FreeType. It
// asks the host for the font file of a font name, keeps one face per file (shared by
// every name the host maps to it), measures glyphs for layout and renders them on demand
// into the glyph atlas. Made with the player context, it lives until the library shuts
// down.

#include <ft2build.h>
#include FT_FREETYPE_H

#include "swf/core/Memory.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/String.h"
#include "swf/core/StringHash.h"
#include "swf/render/FaceEntity.h"
#include "swf/render/GlyphTextureCache.h"

namespace swf {

class BitmapInfo;
struct Rect;

class GlyphProvider {
public:
    SWF_PLAYER_ALLOCATED

    // Starts FreeType over the player's allocator (a failure ends the process); the atlas
    // is made only when both sizes are positive.
    GlyphProvider(int textureWidth, int textureHeight, float scale);
    ~GlyphProvider();
    GlyphProvider(const GlyphProvider&) = delete;
    GlyphProvider& operator=(const GlyphProvider&) = delete;

    // The face of a font name and style, or null; a font the host does not name is
    // remembered as missing.
    face_entity* get_face_entity(const String& name, bool bold, bool italic);
    // The layout of one character at one pixel size: bounds as fractions of its atlas
    // region (or of its own image without an atlas) and the advance in units of 1024 per
    // em. Returns the atlas bitmap (or the glyph's own), or null when the face or the
    // glyph is missing. `face` (optional) receives the face used.
    BitmapInfo* getCharImage(int code, const String& name, bool bold, bool italic, int pixelSize, Rect* bounds,
                             float* advance, face_entity** face = nullptr);

    FT_Library getLibrary() const { return m_library; }
    float getScale() const { return m_scale; }
    glyph_texture_cache* getAtlas() const { return m_atlas; }

    // The face key of a font: the name, then "B" when bold and "I" when italic.
    static String faceKey(const String& name, bool bold, bool italic);

private:
    face_entity* openFace(const String& path, bool loadIntoMemory);
    glyph_entity* measureGlyph(face_entity* face, int code, int pixelSize);

    FT_Library m_library = nullptr;
    float m_scale;
    string_hash<smart_ptr<face_entity>> m_faces;
    glyph_texture_cache* m_atlas = nullptr;
};

}  // namespace swf
