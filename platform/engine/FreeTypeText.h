#pragma once
// Device text drawn with FreeType. Every font name is drawn with the one system face
// (Platform::systemFontPath()); a character it lacks comes from the fallback face
// (Platform::fallbackFontPath()). Text is split into lines at "\n"; the picture is as large
// as its lines, plus the stroke around them and the shadow's offset, unless the
// definition's dimensions give the box, in which the lines are aligned. Pixel sizes
// outside 1..kMaxFontPixels and pictures larger than kMaxTextPixels on a side draw nothing
// (and measure 0 by 0).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/FontDefinition.h"

namespace engine {

class FreeTypeText {
public:
    static constexpr int kMaxFontPixels = 1024;
    static constexpr int kMaxTextPixels = 8192;

    // The picture's size; 0 by 0 for empty text, a face that cannot be read or a size out
    // of range.
    static Size measure(const std::string& utf8, const FontDefinition& def);
    // RGBA pixels with straight alpha, rows top-down; false when nothing can be drawn.
    static bool render(const std::string& utf8, const FontDefinition& def, std::vector<uint8_t>& rgba, int& width,
                       int& height);
};

}  // namespace engine
