#pragma once
// A GL texture made from an engine image. It remembers where its pixels came from, so
// the texture cache can make it again after the GL context was recreated.

#include <GLES2/gl2.h>

#include <string>

#include "platform/engine/Geometry.h"
#include "platform/engine/Image.h"

namespace engine {

class Texture2D : public Ref {
public:
    Texture2D() = default;
    ~Texture2D() override;

    // Uploads the image (kept for reloading). False when there is no GL context.
    bool initWithImage(Image* image);
    // Makes the GL texture again from the kept image.
    bool reload();

    GLuint getName() const { return m_name; }
    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    Size getContentSize() const { return Size(static_cast<float>(m_width), static_cast<float>(m_height)); }
    bool hasPremultipliedAlpha() const { return true; }
    void setAntiAlias(bool on);

private:
    bool upload();
    Image* m_image = nullptr;  // retained
    GLuint m_name = 0;
    int m_width = 0, m_height = 0;
    bool m_antiAlias = true;
};

}  // namespace engine
