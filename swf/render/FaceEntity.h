#pragma once
// A device-font face of the glyph provider: the file it came from, its FreeType face, the
// font's bytes when the face reads them from memory, and the layout of every glyph
// measured so far (by code and pixel size). Shared by every face key whose font the host
// maps to the same file.

#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "swf/core/Hash.h"
#include "swf/core/MemBuf.h"
#include "swf/core/RefCounted.h"
#include "swf/core/String.h"
#include "swf/render/GlyphEntity.h"

namespace swf {

class face_entity : public RefCounted {
public:
    // Takes the face and the bytes it reads (null for a face opened by path).
    face_entity(const String& path, FT_Face face, MemBuf* bytes);
    ~face_entity() override;
    face_entity(const face_entity&) = delete;
    face_entity& operator=(const face_entity&) = delete;

    const String& getPath() const { return m_path; }
    FT_Face getFace() const { return m_face; }
    const MemBuf* getBytes() const { return m_bytes; }

    glyph_entity* findGlyph(uint32_t glyphKey) const;
    // Takes the entity.
    void addGlyph(uint32_t glyphKey, glyph_entity* glyph) { m_glyphs.add(glyphKey, glyph); }

private:
    String m_path;
    FT_Face m_face;
    MemBuf* m_bytes;
    hash<uint32_t, glyph_entity*> m_glyphs;
};

}  // namespace swf
