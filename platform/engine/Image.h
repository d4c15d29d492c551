#pragma once
// An engine image: RGBA pixels in memory, rows top-down, read from PNG or JPEG data.

#include <cstdint>
#include <string>
#include <vector>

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
