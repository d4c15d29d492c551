#include "platform/engine/Texture2D.h"

#include <vector>

#include "platform/engine/GLStateCache.h"

namespace engine {

Texture2D::~Texture2D() {
    if (m_name) gl::deleteTexture(m_name);
    safeRelease(m_image);
}

bool Texture2D::initWithImage(Image* image) {
    if (!image || image->getWidth() <= 0) return false;
    image->retain();
    safeRelease(m_image);
    m_image = image;
    return upload();
}

bool Texture2D::reload() {
    m_name = 0;  // the old name died with the old context
    return upload();
}

bool Texture2D::upload() {
    if (!m_image) return false;
    m_width = m_image->getWidth();
    m_height = m_image->getHeight();
    // Premultiplied alpha, as the engine's default blend function expects.
    std::vector<uint8_t> pixels = m_image->getData();
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        unsigned a = pixels[i + 3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c) pixels[i + c] = static_cast<uint8_t>((pixels[i + c] * a + 127) / 255);
    }
    if (!m_name) glGenTextures(1, &m_name);
    if (!m_name) return false;
    gl::bindTexture2D(m_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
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
