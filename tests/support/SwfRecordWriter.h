#pragma once
// The SWF geometry and colour records, written for tests: RECT, MATRIX, CXFORM and
// CXFORMWITHALPHA, RGB and RGBA. Values are raw record values (twips, 16.16, 8.8).

#include <cstdint>

#include "tests/support/SwfBitWriter.h"

namespace testsupport {

// RECT in twips with the fewest bits that hold all four values (or `bits` when given).
void writeRect(SwfBitWriter& out, int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax, int bits = -1);

struct MatrixRecord {
    bool hasScale = false;
    int32_t scaleX = 0x10000;  // 16.16
    int32_t scaleY = 0x10000;
    bool hasRotate = false;
    int32_t rotateSkew0 = 0;  // 16.16
    int32_t rotateSkew1 = 0;
    int32_t translateX = 0;  // twips
    int32_t translateY = 0;
};
// Translation bits are 0 when both translations are 0.
void writeMatrix(SwfBitWriter& out, const MatrixRecord& matrix);

struct CxFormRecord {
    bool hasMult = false;
    bool hasAdd = false;
    int32_t mult[4] = {256, 256, 256, 256};  // 8.8, red green blue alpha
    int32_t add[4] = {0, 0, 0, 0};
};
// CXFORMWITHALPHA when withAlpha is set, else CXFORM (the alpha terms are not written).
void writeCxForm(SwfBitWriter& out, const CxFormRecord& cxform, bool withAlpha);

void writeRgb(SwfBitWriter& out, uint8_t r, uint8_t g, uint8_t b);
void writeRgba(SwfBitWriter& out, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

}  // namespace testsupport
