/*
 * Both init methods and reload end in upload, which generates a texture name when there is none
 * and sends the pixels to GL. A given image is retained as the source for later uploads, while
 * text is drawn again into a temporary image each time. Textures made from text also join a shared
 * set, which reloadStringTextures walks and the destructor leaves.
 */
#include "platform/engine/Texture2D.h"

#include <set>
#include <vector>

#include "platform/engine/GLStateCache.h"

namespace engine {

namespace {
// The live textures made from text (GL thread only).
std::set<Texture2D*>& stringTextures() {
    // Never deleted, so a texture destroyed during static destruction can still erase itself from
    // the set.
    static std::set<Texture2D*>* textures = new std::set<Texture2D*>;
    return *textures;
}
}  // namespace

Texture2D::~Texture2D() {
    if (m_name) gl::deleteTexture(m_name);
    if (m_string) stringTextures().erase(this);
    safeRelease(m_image);
}

bool Texture2D::initWithImage(Image* image) {
    if (!image || image->getWidth() <= 0) return false;
    // Retained before the old image is released, so passing the image already held does not
    // destroy it.
    image->retain();
    safeRelease(m_image);
    m_image = image;
    return upload(*m_image);
}

bool Texture2D::initWithString(const std::string& text, const FontDefinition& definition) {
    safeRelease(m_image);
    m_string.reset(new StringSource{text, definition});
    stringTextures().insert(this);
    return uploadString();
}

bool Texture2D::reload() {
    // Zero makes upload generate a new name. Deleting the old number could hit a texture of the
    // new context that was given the same one.
    m_name = 0;  // the old name died with the old context
    if (m_string) return uploadString();
    return m_image && upload(*m_image);
}

void Texture2D::reloadStringTextures() {
    for (Texture2D* texture : stringTextures()) texture->reload();
}

bool Texture2D::uploadString() {
    Image* image = new Image;
    bool ok = image->initWithString(m_string->text, m_string->definition) && upload(*image);
    image->release();
    return ok;
}

bool Texture2D::upload(const Image& image) {
    m_width = image.getWidth();
    m_height = image.getHeight();
    GLenum format = GL_RGBA;
    if (image.getFormat() == Image::Format::Alpha) format = GL_ALPHA;
    if (image.getFormat() == Image::Format::RGB) format = GL_RGB;
    const std::vector<uint8_t>& source = image.getData();
    std::vector<uint8_t> premultiplied;
    const uint8_t* pixels = source.data();
    if (image.isRawData()) {
        m_premultiplied = image.isPremultiplied();
    } else {
        // Premultiplied alpha, as the engine's default blend function expects.
        premultiplied = source;
        // Adding 127 rounds to the nearest value: colour 3 at alpha 128 gives (384 + 127) / 255 =
        // 2, where plain division would give 1.
        for (size_t i = 0; i + 3 < premultiplied.size(); i += 4) {
            unsigned a = premultiplied[i + 3];
            if (a == 255) continue;
            for (int c = 0; c < 3; ++c)
                premultiplied[i + c] = static_cast<uint8_t>((premultiplied[i + c] * a + 127) / 255);
        }
        pixels = premultiplied.data();
        m_premultiplied = true;
    }
    if (!m_name) glGenTextures(1, &m_name);
    if (!m_name) return false;
    gl::bindTexture2D(m_name);
    // With GL's default alignment of 4, an RGB row 3 pixels wide (9 bytes) would be read as 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, format, m_width, m_height, 0, format, GL_UNSIGNED_BYTE, pixels);
    // Filters belong to the texture object, so a new name needs the stored choice applied again.
    setAntiAlias(m_antiAlias);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void Texture2D::setAntiAlias(bool on) {
    m_antiAlias = on;
    if (!m_name) return;
    gl::bindTexture2D(m_name);
    GLint filter = on ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

}  // namespace engine
