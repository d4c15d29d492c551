#pragma once
// Builds SWF movies for tests: the header (frame rectangle, rate, count), tags with short
// or long headers, and the finished file as plain ("FWS") or zlib-compressed ("CWS")
// output. Tag bodies are made with SwfBitWriter and the record writers.

#include <cstdint>
#include <vector>

#include "tests/support/SwfBitWriter.h"

namespace testsupport {

// Tag codes.
enum SwfTagCode {
    kTagEnd = 0,
    kTagShowFrame = 1,
    kTagDefineShape = 2,
    kTagPlaceObject = 4,
    kTagRemoveObject = 5,
    kTagDefineBits = 6,
    kTagDefineButton = 7,
    kTagJpegTables = 8,
    kTagSetBackgroundColor = 9,
    kTagDefineFont = 10,
    kTagDefineText = 11,
    kTagDoAction = 12,
    kTagDefineFontInfo = 13,
    kTagDefineSound = 14,
    kTagStartSound = 15,
    kTagDefineButtonSound = 17,
    kTagDefineBitsLossless = 20,
    kTagDefineBitsJpeg2 = 21,
    kTagDefineShape2 = 22,
    kTagProtect = 24,
    kTagPlaceObject2 = 26,
    kTagRemoveObject2 = 28,
    kTagDefineShape3 = 32,
    kTagDefineText2 = 33,
    kTagDefineButton2 = 34,
    kTagDefineBitsJpeg3 = 35,
    kTagDefineBitsLossless2 = 36,
    kTagDefineEditText = 37,
    kTagDefineSprite = 39,
    kTagFrameLabel = 43,
    kTagDefineMorphShape = 46,
    kTagExportAssets = 56,
    kTagImportAssets = 57,
    kTagDoInitAction = 59,
    kTagDefineVideoStream = 60,
    kTagVideoFrame = 61,
    kTagDebugId = 63,
    kTagScriptLimits = 65,
    kTagFileAttributes = 69,
    kTagPlaceObject3 = 70,
    kTagDefineFontAlignZones = 73,
    kTagCsmTextSettings = 74,
    kTagSymbolClass = 76,
    kTagMetadata = 77,
    kTagDoAbc = 82,
    kTagDefineShape4 = 83,
    kTagDefineMorphShape2 = 84,
    kTagDefineSceneAndFrameLabelData = 86,
    kTagDefineFontName = 88,
    kTagNativeImage = 200,
};

class SwfWriter {
public:
    SwfWriter();

    void setVersion(int version) { m_version = version; }
    // Twips.
    void setFrameRect(int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax);
    // The 8.8 rate field; setFrameRate(24) writes 0x1800.
    void setFrameRate(double framesPerSecond) { m_rate = static_cast<uint16_t>(framesPerSecond * 256.0); }
    void setFrameCount(uint16_t count) { m_frameCount = count; }

    // Appends one tag. A long header (32-bit length) is used when asked or when the body
    // has 63 bytes or more.
    void addTag(int code, const std::vector<uint8_t>& body = {}, bool longHeader = false);
    void addShowFrame() { addTag(kTagShowFrame); }
    void addEnd() { addTag(kTagEnd); }
    // Raw bytes after the tags written so far (for malformed files).
    void addRaw(const std::vector<uint8_t>& bytes);

    // The finished file. The header's length is that of the uncompressed file, unless
    // overridden with setDeclaredLength.
    std::vector<uint8_t> fws() const;
    std::vector<uint8_t> cws() const;
    void setDeclaredLength(uint32_t length) { m_declaredLength = length; m_lengthOverridden = true; }

    // One tag's bytes: header and body.
    static std::vector<uint8_t> tagBytes(int code, const std::vector<uint8_t>& body, bool longHeader = false);
    // zlib-compresses bytes at the default level.
    static std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& bytes);

private:
    // Everything after the 8-byte header.
    std::vector<uint8_t> body() const;
    std::vector<uint8_t> header(const char* signature, uint32_t length) const;

    int m_version = 10;
    int32_t m_rect[4] = {0, 11000, 0, 8000};
    uint16_t m_rate = 24 << 8;
    uint16_t m_frameCount = 1;
    std::vector<uint8_t> m_tags;
    uint32_t m_declaredLength = 0;
    bool m_lengthOverridden = false;
};

}  // namespace testsupport
