#include "swf/render/FaceEntity.h"

namespace swf {

face_entity::face_entity(const String& path, FT_Face face, MemBuf* bytes) : m_path(path), m_face(face), m_bytes(bytes) {}

face_entity::~face_entity() {
    for (auto it = m_glyphs.begin(); it != m_glyphs.end(); ++it) delete it->second;
    m_glyphs.clear();
    // The face reads the bytes until it is done.
    if (m_face) FT_Done_Face(m_face);
    destruct(m_bytes);
}

glyph_entity* face_entity::findGlyph(uint32_t glyphKey) const {
    glyph_entity* glyph = nullptr;
    return m_glyphs.get(glyphKey, &glyph) ? glyph : nullptr;
}

}  // namespace swf
