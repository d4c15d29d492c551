#pragma once
// An engine image: RGBA pixels in memory, rows top-down, read from PNG or JPEG data or
// drawn from device text.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/FontDefinition.h"
#include "platform/engine/Ref.h"

namespace engine {

class Image : public Ref {
public:
    Image() = default;

    // Decodes PNG or JPEG bytes; false when they are neither or are broken.
    bool initWithImageData(const unsigned char* data, size_t size);
    // Reads the file through the shared file utility.
    bool initWithImageFile(const std::string& path);
    // Takes raw RGBA pixels.
    bool initWithRawData(const uint8_t* rgba, int width, int height);
    // Draws device text (see FreeTypeText); false when nothing can be drawn.
    bool initWithString(const std::string& text, const FontDefinition& definition);

    // The size initWithString gives the text, asked the way the platform's text renderer
    // is asked: alignCode is 16 x v + h (h: 1 left, 2 right, 3 centre; v: 1 top, 2 bottom,
    // 3 centre).
    static Size calculateStringSize(const std::string& text, const std::string& fontName, int fontSize, int alignCode,
                                    const FontShadow& shadow, const FontStroke& stroke);

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    const std::vector<uint8_t>& getData() const { return m_rgba; }
    bool hasAlpha() const { return m_hasAlpha; }

private:
    std::vector<uint8_t> m_rgba;
    int m_width = 0, m_height = 0;
    bool m_hasAlpha = true;
};

}  // namespace engine
