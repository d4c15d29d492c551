#pragma once
// An engine image: pixels in memory, rows top-down, read from PNG or JPEG data, drawn from
// device text, or taken raw. Decoded and drawn images are RGBA with straight alpha, which
// their texture premultiplies; raw images may be alpha, RGB or RGBA and say themselves
// whether their colours are premultiplied: their texture takes them as they are.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/FontDefinition.h"
#include "platform/engine/Ref.h"

namespace engine {

class Image : public Ref {
public:
    enum class Format { Alpha, RGB, RGBA };

    Image() = default;

    // Decodes PNG or JPEG bytes; false when they are neither or are broken.
    bool initWithImageData(const unsigned char* data, size_t size);
    // Reads the file through the shared file utility.
    bool initWithImageFile(const std::string& path);
    // Takes raw pixels of the format (1, 3 or 4 bytes a pixel, rows without padding); a
    // null source gives zero pixels.
    bool initWithRawData(const uint8_t* pixels, int width, int height, Format format = Format::RGBA,
                         bool premultiplied = false);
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
    // The pixels for writing (a raw image's owner changes them and uploads them again).
    uint8_t* getMutableData() { return m_rgba.data(); }
    bool hasAlpha() const { return m_hasAlpha; }
    Format getFormat() const { return m_format; }
    int getBytesPerPixel() const;
    // Raw pixels are uploaded as they are; decoded ones are premultiplied on upload.
    bool isRawData() const { return m_raw; }
    bool isPremultiplied() const { return m_premultiplied; }
    void setPremultiplied(bool premultiplied) { m_premultiplied = premultiplied; }

private:
    std::vector<uint8_t> m_rgba;
    int m_width = 0, m_height = 0;
    bool m_hasAlpha = true;
    Format m_format = Format::RGBA;
    bool m_raw = false;
    bool m_premultiplied = false;
};

}  // namespace engine
