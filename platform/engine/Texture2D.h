#pragma once
// A GL texture made from an engine image or from device text. It remembers where its
// pixels came from, so it can be made again after the GL context was recreated: the
// texture cache reloads its images, and every live text texture is reloaded with them.
// Decoded images and text are premultiplied on upload; raw images go up as they are, in
// their own format (alpha, RGB or RGBA), premultiplied exactly when the image says so.

#include <GLES2/gl2.h>

#include <memory>
#include <string>

#include "platform/engine/FontDefinition.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Image.h"

namespace engine {

class Texture2D : public Ref {
public:
    Texture2D() = default;
    ~Texture2D() override;

    // Uploads the image (kept for reloading). False when there is no GL context.
    bool initWithImage(Image* image);
    // Draws the text (kept with its definition for reloading) and uploads it. False when
    // the text cannot be drawn or there is no GL context.
    bool initWithString(const std::string& text, const FontDefinition& definition);
    // Makes the GL texture again from the kept image or text.
    bool reload();
    // Reloads every texture made from text (the GL context was recreated).
    static void reloadStringTextures();

    GLuint getName() const { return m_name; }
    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    Size getContentSize() const { return Size(static_cast<float>(m_width), static_cast<float>(m_height)); }
    bool hasPremultipliedAlpha() const { return m_premultiplied; }
    void setAntiAlias(bool on);

private:
    struct StringSource {
        std::string text;
        FontDefinition definition;
    };
    bool upload(const Image& image);
    bool uploadString();
    Image* m_image = nullptr;  // retained
    std::unique_ptr<StringSource> m_string;
    GLuint m_name = 0;
    int m_width = 0, m_height = 0;
    bool m_antiAlias = true;
    bool m_premultiplied = true;
};

}  // namespace engine
