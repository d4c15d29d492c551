#pragma once
// Bodies of the shape tags, written for tests: DefineShape, DefineShape2, DefineShape3 and
// DefineShape4 (2, 22, 32, 83) with their style arrays and shape records, and
// DefineMorphShape and DefineMorphShape2 (46, 84). Coordinates are twips; colours are
// written as RGB or RGBA as the tag type asks. Pass the bodies to SwfWriter::addTag.

#include <cstdint>
#include <vector>

#include "tests/support/SwfBitWriter.h"
#include "tests/support/SwfRecordWriter.h"

namespace testsupport {

typedef std::vector<uint8_t> Bytes;

struct Rgba {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

struct TwipsRect {
    int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

struct GradientStop {
    uint8_t ratio = 0;
    Rgba color;
};

struct FillStyleRecord {
    int type = 0x00;
    Rgba color;
    // Gradients and bitmaps: the matrix of the record.
    MatrixRecord matrix;
    std::vector<GradientStop> stops;
    // The gradient count byte as written; -1 writes the number of stops.
    int countByte = -1;
    int bitmapId = 0;
    // Focal gradients: the focal point (8.8).
    int16_t focalPoint = 0;
};

struct LineStyleRecord {
    uint16_t width = 20;
    Rgba color;
    // DefineShape4 only.
    int startCap = 0;
    int join = 0;
    bool hasFill = false;
    int endCap = 0;
    uint16_t miterLimit = 0;
    FillStyleRecord fill;
};

// The style arrays: a count byte, 255 and a 16-bit count when the count needs it (or
// when forced), then the styles.
void writeFillStyles(SwfBitWriter& out, int tagType, const std::vector<FillStyleRecord>& fills,
                     bool longCount = false);
void writeLineStyles(SwfBitWriter& out, int tagType, const std::vector<LineStyleRecord>& lines,
                     bool longCount = false);
void writeFillStyle(SwfBitWriter& out, int tagType, const FillStyleRecord& fill);

// A style-change record; fields left at -1 are not written.
struct StyleChange {
    bool moveTo = false;
    int32_t x = 0;
    int32_t y = 0;
    int fill0 = -1;
    int fill1 = -1;
    int line = -1;
    bool newStyles = false;
    std::vector<FillStyleRecord> fills;
    std::vector<LineStyleRecord> lines;
    // The index widths after the new styles; -1: the fewest that hold the new counts.
    int fillBits = -1;
    int lineBits = -1;
};

// The records of one SHAPE, in order, written after the two index widths.
class ShapeRecords {
public:
    ShapeRecords(int fillBits, int lineBits) : m_fillBits(fillBits), m_lineBits(lineBits) {}

    ShapeRecords& change(const StyleChange& change);
    ShapeRecords& moveTo(int32_t x, int32_t y);
    // Fill style 0, fill style 1 and line style of a new path (-1 leaves one out).
    ShapeRecords& styles(int fill0, int fill1, int line);
    // A straight edge: a vertical or horizontal one when a delta is 0, unless general.
    ShapeRecords& line(int32_t dx, int32_t dy, bool general = false);
    ShapeRecords& curve(int32_t controlDx, int32_t controlDy, int32_t anchorDx, int32_t anchorDy);

    // The index widths, the records and the end record (not aligned after).
    void write(SwfBitWriter& out, int tagType) const;

private:
    struct Record {
        int kind;
        int32_t values[4];
        bool general;
        StyleChange change;
    };

    int m_fillBits;
    int m_lineBits;
    std::vector<Record> m_records;
};

// DefineShape (2), DefineShape2 (22), DefineShape3 (32) or DefineShape4 (83).
struct ShapeTag {
    int tagType = 2;
    TwipsRect bounds;
    TwipsRect edgeBounds;
    uint8_t strokeFlags = 0;
    std::vector<FillStyleRecord> fills;
    std::vector<LineStyleRecord> lines;
    bool longFillCount = false;
    bool longLineCount = false;
};
Bytes shapeBody(int id, const ShapeTag& tag, const ShapeRecords& records);
// A DefineShape2 of one solid rectangle between the pixel edges given.
Bytes rectangleShapeBody(int id, int left, int top, int right, int bottom, const Rgba& colour);

struct MorphFillStyleRecord {
    int type = 0x00;
    Rgba startColor;
    Rgba endColor;
    MatrixRecord startMatrix;
    MatrixRecord endMatrix;
    std::vector<GradientStop> startStops;
    std::vector<GradientStop> endStops;
    int bitmapId = 0;
};

struct MorphLineStyleRecord {
    uint16_t startWidth = 20;
    uint16_t endWidth = 20;
    Rgba startColor;
    Rgba endColor;
    // DefineMorphShape2 only.
    int join = 0;
    bool hasFill = false;
    uint16_t miterLimit = 0;
    MorphFillStyleRecord fill;
};

// DefineMorphShape (46) or DefineMorphShape2 (84).
struct MorphTag {
    int tagType = 46;
    TwipsRect startBounds;
    TwipsRect endBounds;
    uint8_t strokeFlags = 0;
    std::vector<MorphFillStyleRecord> fills;
    std::vector<MorphLineStyleRecord> lines;
    bool longFillCount = false;
};
Bytes morphShapeBody(int id, const MorphTag& tag, const ShapeRecords& start, const ShapeRecords& end);

}  // namespace testsupport
