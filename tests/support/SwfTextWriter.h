#pragma once
// Bodies of the text tags, written for tests: DefineText and DefineText2 (11, 33) with
// their glyph records, DefineEditText (37) flag by flag and CSMTextSettings (74). Pass
// them to SwfWriter::addTag with the matching code. Sizes and positions are raw twips.

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

typedef std::vector<uint8_t> Bytes;

struct EditTextRecord {
    int id = 1;
    // Twips.
    int32_t xMin = 0;
    int32_t xMax = 2000;
    int32_t yMin = 0;
    int32_t yMax = 400;
    bool wordWrap = false;
    bool multiline = false;
    bool password = false;
    bool readOnly = false;
    bool autoSize = false;
    bool noSelect = false;
    bool border = false;
    bool wasStatic = false;
    bool html = false;
    bool useOutlines = false;
    // Written with the font (the height in twips).
    bool hasFont = false;
    int fontId = 1;
    int fontHeight = 240;
    // Sets the flag only: no class name is written.
    bool hasFontClass = false;
    bool hasTextColor = false;
    uint8_t color[4] = {0, 0, 0, 255};
    bool hasMaxLength = false;
    int maxLength = 0;
    bool hasLayout = false;
    int align = 0;
    int leftMargin = 0;
    int rightMargin = 0;
    int indent = 0;
    int leading = 0;
    std::string variableName;
    bool hasText = false;
    std::string initialText;
};
Bytes defineEditTextBody(const EditTextRecord& text);

struct TextRecordStyle {
    bool hasFont = false;
    int fontId = 1;
    int height = 240;
    bool hasColor = false;
    uint8_t color[4] = {0, 0, 0, 255};
    bool hasX = false;
    int16_t x = 0;
    bool hasY = false;
    int16_t y = 0;
};
struct TextGlyphEntry {
    uint32_t index = 0;
    int32_t advance = 0;
};
struct TextRecordEntry {
    TextRecordStyle style;
    std::vector<TextGlyphEntry> glyphs;
};
struct StaticTextRecord {
    int id = 1;
    int32_t xMin = 0;
    int32_t xMax = 2000;
    int32_t yMin = 0;
    int32_t yMax = 400;
    // The MATRIX translation, twips.
    int32_t translateX = 0;
    int32_t translateY = 0;
    int glyphBits = 8;
    int advanceBits = 12;
    std::vector<TextRecordEntry> records;
};
// Colours are RGB in DefineText, RGBA in DefineText2.
Bytes defineTextBody(const StaticTextRecord& text, bool version2);

// The 16.16 thickness and sharpness are raw values.
Bytes csmTextSettingsBody(int id, int renderer, int gridFit, int32_t thickness, int32_t sharpness);

}  // namespace testsupport
