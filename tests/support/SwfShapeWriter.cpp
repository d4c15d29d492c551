/*
 * Turns style lists and a recorded path into the bodies of shape and morph tags. ShapeRecords only
 * stores what its chained calls describe. The bits are made in write, which walks the records in
 * order and carries the current widths of the fill and line indexes. The tag type is passed down
 * through the style and record writers because it decides the size of colours, the form of counts
 * and the layout of line styles.
 */
#include "tests/support/SwfShapeWriter.h"

#include <algorithm>
#include <initializer_list>

namespace testsupport {

namespace {

// The record kinds; write tests for the first two and takes the remaining one as a style change.
enum { kStraight, kCurve, kChange };

constexpr int kDefineShape = 2;
constexpr int kDefineShape2 = 22;
constexpr int kDefineShape4 = 83;
constexpr int kDefineMorphShape2 = 84;

// The first two shape tags store colours without alpha, so the alpha value is dropped for them;
// later shape tags and morphs keep it.
void writeColor(SwfBitWriter& out, int tagType, const Rgba& color) {
    if (tagType <= 22)
        writeRgb(out, color.r, color.g, color.b);
    else
        writeRgba(out, color.r, color.g, color.b, color.a);
}

void writeBounds(SwfBitWriter& out, const TwipsRect& rect) { writeRect(out, rect.xMin, rect.xMax, rect.yMin, rect.yMax); }

// A count byte, with 255 and a 16-bit count after it when asked or needed.
void writeCount(SwfBitWriter& out, size_t count, bool longCount) {
    // The byte 255 marks the long form, so a count of exactly 255 needs it too. A count of 300 is
    // written as 255 and then 300 in 16 bits.
    if (longCount || count >= 255) {
        out.writeU8(255);
        out.writeU16(static_cast<uint32_t>(count));
    } else {
        out.writeU8(static_cast<uint32_t>(count));
    }
}

int signedBitsOf(std::initializer_list<int32_t> values) {
    int bits = 0;
    for (int32_t v : values) bits = std::max(bits, SwfBitWriter::signedBits(v));
    return bits;
}

// Index 0 means no style and the styles count from 1, so the highest index equals the count: 3
// styles need 2 bits and 4 need 3.
int indexBits(size_t count) { return SwfBitWriter::unsignedBits(static_cast<uint32_t>(count)); }

// Start and end values are stored side by side within one style. A type outside the three groups
// tested here gets its type byte and nothing more.
void writeMorphFill(SwfBitWriter& out, const MorphFillStyleRecord& fill) {
    out.writeU8(static_cast<uint32_t>(fill.type));
    if (fill.type == 0x00) {
        writeRgba(out, fill.startColor.r, fill.startColor.g, fill.startColor.b, fill.startColor.a);
        writeRgba(out, fill.endColor.r, fill.endColor.g, fill.endColor.b, fill.endColor.a);
    } else if (fill.type == 0x10 || fill.type == 0x12 || fill.type == 0x13) {
        writeMatrix(out, fill.startMatrix);
        writeMatrix(out, fill.endMatrix);
        out.writeU8(static_cast<uint32_t>(fill.startStops.size()));
        for (size_t i = 0; i < fill.startStops.size(); ++i) {
            const GradientStop& start = fill.startStops[i];
            // The start list sets the number of stops. Where the end list is shorter, the start
            // stop is repeated and so does not change during the morph; surplus end stops are left
            // out.
            const GradientStop& end = i < fill.endStops.size() ? fill.endStops[i] : start;
            out.writeU8(start.ratio);
            writeRgba(out, start.color.r, start.color.g, start.color.b, start.color.a);
            out.writeU8(end.ratio);
            writeRgba(out, end.color.r, end.color.g, end.color.b, end.color.a);
        }
    } else if (fill.type >= 0x40 && fill.type <= 0x43) {
        out.writeU16(static_cast<uint32_t>(fill.bitmapId));
        writeMatrix(out, fill.startMatrix);
        writeMatrix(out, fill.endMatrix);
    }
}

}  // namespace

void writeFillStyle(SwfBitWriter& out, int tagType, const FillStyleRecord& fill) {
    out.writeU8(static_cast<uint32_t>(fill.type));
    if (fill.type == 0x00) {
        writeColor(out, tagType, fill.color);
    } else if (fill.type == 0x10 || fill.type == 0x12 || fill.type == 0x13) {
        writeMatrix(out, fill.matrix);
        // A countByte of 0 or more replaces the real number in the header only. With 200 and two
        // stops, the byte says 200 and two stops follow.
        const int count = fill.countByte >= 0 ? fill.countByte : static_cast<int>(fill.stops.size());
        out.writeU8(static_cast<uint32_t>(count));
        for (const GradientStop& stop : fill.stops) {
            out.writeU8(stop.ratio);
            // Stops of the focal gradient carry alpha whatever the tag type, unlike those of the
            // other gradients.
            if (fill.type == 0x13)
                writeRgba(out, stop.color.r, stop.color.g, stop.color.b, stop.color.a);
            else
                writeColor(out, tagType, stop.color);
        }
        if (fill.type == 0x13) out.writeS16(fill.focalPoint);
    } else if (fill.type >= 0x40 && fill.type <= 0x43) {
        out.writeU16(static_cast<uint32_t>(fill.bitmapId));
        writeMatrix(out, fill.matrix);
    }
}

void writeFillStyles(SwfBitWriter& out, int tagType, const std::vector<FillStyleRecord>& fills, bool longCount) {
    // The oldest shape tag has no long form, so 255 is an ordinary count here and longCount has no
    // effect.
    if (tagType == kDefineShape)
        out.writeU8(static_cast<uint32_t>(std::min<size_t>(fills.size(), 255)));
    else
        writeCount(out, fills.size(), longCount);
    for (const FillStyleRecord& fill : fills) writeFillStyle(out, tagType, fill);
}

void writeLineStyles(SwfBitWriter& out, int tagType, const std::vector<LineStyleRecord>& lines, bool longCount) {
    writeCount(out, lines.size(), longCount);
    for (const LineStyleRecord& line : lines) {
        out.writeU16(line.width);
        // Tags before DefineShape4 have only a width and a colour per line. For DefineShape4 the
        // fields below add up to 16 bits, which keeps the optional miter limit and the fill or
        // colour on byte boundaries.
        if (tagType != kDefineShape4) {
            writeColor(out, tagType, line.color);
            continue;
        }
        out.writeUInt(static_cast<uint32_t>(line.startCap), 2);
        out.writeUInt(static_cast<uint32_t>(line.join), 2);
        out.writeBool(line.hasFill);
        out.writeUInt(0, 3);  // no horizontal and vertical scale, pixel hinting
        out.writeUInt(0, 5);
        out.writeBool(false);  // no close
        out.writeUInt(static_cast<uint32_t>(line.endCap), 2);
        // A reader expects the miter limit only for join 2, so writing it for another join would
        // shift all that follows.
        if (line.join == 2) out.writeU16(line.miterLimit);
        if (line.hasFill)
            writeFillStyle(out, kDefineShape4, line.fill);
        else
            writeRgba(out, line.color.r, line.color.g, line.color.b, line.color.a);
    }
}

// Stores a copy of the change, so the caller may alter and reuse its own. All the other adding
// methods likewise append in call order and return the object for chaining.
ShapeRecords& ShapeRecords::change(const StyleChange& change) {
    Record record{kChange, {0, 0, 0, 0}, false, change};
    m_records.push_back(record);
    return *this;
}

ShapeRecords& ShapeRecords::moveTo(int32_t x, int32_t y) {
    StyleChange move;
    move.moveTo = true;
    move.x = x;
    move.y = y;
    return change(move);
}

// A negative index leaves that style as it is and writes no field, while 0 selects no style.
ShapeRecords& ShapeRecords::styles(int fill0, int fill1, int line) {
    StyleChange styles;
    styles.fill0 = fill0;
    styles.fill1 = fill1;
    styles.line = line;
    return change(styles);
}

ShapeRecords& ShapeRecords::line(int32_t dx, int32_t dy, bool general) {
    m_records.push_back(Record{kStraight, {dx, dy, 0, 0}, general, StyleChange()});
    return *this;
}

ShapeRecords& ShapeRecords::curve(int32_t controlDx, int32_t controlDy, int32_t anchorDx, int32_t anchorDy) {
    m_records.push_back(Record{kCurve, {controlDx, controlDy, anchorDx, anchorDy}, false, StyleChange()});
    return *this;
}

// Works on local copies of the widths because new styles change them midway; the stored ones stay
// as they were, so the same records can be written again.
void ShapeRecords::write(SwfBitWriter& out, int tagType) const {
    int fillBits = m_fillBits;
    int lineBits = m_lineBits;
    out.writeUInt(static_cast<uint32_t>(fillBits), 4);
    out.writeUInt(static_cast<uint32_t>(lineBits), 4);
    for (const Record& record : m_records) {
        if (record.kind == kStraight) {
            const int32_t dx = record.values[0];
            const int32_t dy = record.values[1];
            const int bits = std::max(2, signedBitsOf({dx, dy}));
            out.writeUInt(1, 1);
            out.writeUInt(1, 1);
            out.writeUInt(static_cast<uint32_t>(bits - 2), 4);
            // An edge with both deltas set has to take the general form. One along an axis takes
            // the short form unless the record asks for the general one.
            const bool general = record.general || (dx != 0 && dy != 0);
            out.writeBool(general);
            if (general) {
                out.writeSInt(dx, bits);
                out.writeSInt(dy, bits);
            } else {
                // This bit says vertical. The edge (0,100) writes a 1 and then 100 alone in 8
                // bits; an edge of no length also counts as vertical, with a delta of 0.
                out.writeBool(dx == 0);
                out.writeSInt(dx == 0 ? dy : dx, bits);
            }
            continue;
        }
        if (record.kind == kCurve) {
            // All four deltas share one width, so a distant control point also widens the anchor's
            // fields.
            const int bits = std::max(2, signedBitsOf({record.values[0], record.values[1], record.values[2],
                                                      record.values[3]}));
            out.writeUInt(1, 1);
            out.writeUInt(0, 1);
            out.writeUInt(static_cast<uint32_t>(bits - 2), 4);
            for (int32_t value : record.values) out.writeSInt(value, bits);
            continue;
        }
        const StyleChange& c = record.change;
        // The fields below must follow in the order of the flag bits, lowest first. A change that
        // sets nothing gives flags of 0, and its six zero bits read as the end of the shape.
        const int flags = (c.moveTo ? 0x01 : 0) | (c.fill0 >= 0 ? 0x02 : 0) | (c.fill1 >= 0 ? 0x04 : 0) |
                          (c.line >= 0 ? 0x08 : 0) | (c.newStyles ? 0x10 : 0);
        out.writeUInt(0, 1);
        out.writeUInt(static_cast<uint32_t>(flags), 5);
        if (c.moveTo) {
            const int bits = signedBitsOf({c.x, c.y});
            out.writeUInt(static_cast<uint32_t>(bits), 5);
            out.writeSInt(c.x, bits);
            out.writeSInt(c.y, bits);
        }
        // Indexes in this record use the widths in force before it, even when it brings new
        // styles.
        if (c.fill0 >= 0) out.writeUInt(static_cast<uint32_t>(c.fill0), fillBits);
        if (c.fill1 >= 0) out.writeUInt(static_cast<uint32_t>(c.fill1), fillBits);
        if (c.line >= 0) out.writeUInt(static_cast<uint32_t>(c.line), lineBits);
        if (c.newStyles) {
            writeFillStyles(out, tagType, c.fills);
            writeLineStyles(out, tagType, c.lines);
            // New lists start numbering again at 1, so the widths come from them alone unless the
            // change names its own. They apply from the next record on.
            fillBits = c.fillBits >= 0 ? c.fillBits : indexBits(c.fills.size());
            lineBits = c.lineBits >= 0 ? c.lineBits : indexBits(c.lines.size());
            out.writeUInt(static_cast<uint32_t>(fillBits), 4);
            out.writeUInt(static_cast<uint32_t>(lineBits), 4);
        }
    }
    // An end record is a cleared edge bit and five cleared flags.
    out.writeUInt(0, 6);
}

// The first index widths come from the ShapeRecords object and are not worked out from the tag's
// lists, so the caller must choose them wide enough for the styles it refers to.
Bytes shapeBody(int id, const ShapeTag& tag, const ShapeRecords& records) {
    SwfBitWriter out;
    out.writeU16(static_cast<uint32_t>(id));
    writeBounds(out, tag.bounds);
    if (tag.tagType == kDefineShape4) {
        writeBounds(out, tag.edgeBounds);
        out.writeU8(tag.strokeFlags);
    }
    writeFillStyles(out, tag.tagType, tag.fills, tag.longFillCount);
    writeLineStyles(out, tag.tagType, tag.lines, tag.longLineCount);
    records.write(out, tag.tagType);
    return out.bytes();
}

// Styles and start edges go into writers of their own because the offset ahead of them needs their
// total length. Both shapes should hold matching edges in the same order, which is not checked
// here.
Bytes morphShapeBody(int id, const MorphTag& tag, const ShapeRecords& start, const ShapeRecords& end) {
    SwfBitWriter styles;
    writeCount(styles, tag.fills.size(), tag.longFillCount);
    for (const MorphFillStyleRecord& fill : tag.fills) writeMorphFill(styles, fill);
    writeCount(styles, tag.lines.size(), false);
    for (const MorphLineStyleRecord& line : tag.lines) {
        styles.writeU16(line.startWidth);
        styles.writeU16(line.endWidth);
        if (tag.tagType == kDefineMorphShape2) {
            // The flag fields add up to 16 bits, leaving the writer on a byte boundary.
            styles.writeUInt(0, 2);
            styles.writeUInt(static_cast<uint32_t>(line.join), 2);
            styles.writeBool(line.hasFill);
            styles.writeUInt(0, 11);
            if (line.join == 2) styles.writeU16(line.miterLimit);
        }
        if (line.hasFill) {
            writeMorphFill(styles, line.fill);
        } else {
            writeRgba(styles, line.startColor.r, line.startColor.g, line.startColor.b, line.startColor.a);
            writeRgba(styles, line.endColor.r, line.endColor.g, line.endColor.b, line.endColor.a);
        }
    }
    SwfBitWriter startEdges;
    start.write(startEdges, tag.tagType);
    // Taking the bytes pads the last one, so both parts have whole-byte sizes. These are
    // references into the two writers, which must not be written to from here on.
    const Bytes& styleBytes = styles.bytes();
    const Bytes& startBytes = startEdges.bytes();

    SwfBitWriter out;
    out.writeU16(static_cast<uint32_t>(id));
    writeBounds(out, tag.startBounds);
    writeBounds(out, tag.endBounds);
    if (tag.tagType == kDefineMorphShape2) {
        // The edge bounds repeat the shape bounds, so they are not reduced by the line widths.
        writeBounds(out, tag.startBounds);
        writeBounds(out, tag.endBounds);
        out.writeU8(tag.strokeFlags);
    }
    // The offset counts from just after itself to the end edges: 20 bytes of styles and 30 of
    // start edges give 50.
    out.writeU32(static_cast<uint32_t>(styleBytes.size() + startBytes.size()));
    out.writeBytes(styleBytes);
    out.writeBytes(startBytes);
    end.write(out, tag.tagType);
    return out.bytes();
}

// Takes pixels and writes twips: a left of 10 and a right of 30 give 200 and 600, with edges 400
// long.
Bytes rectangleShapeBody(int id, int left, int top, int right, int bottom, const Rgba& colour) {
    constexpr int kTwips = 20;
    ShapeTag tag;
    tag.tagType = kDefineShape2;
    // The order is both x values and then both y values, unlike the order of the parameters.
    tag.bounds = {left * kTwips, right * kTwips, top * kTwips, bottom * kTwips};
    FillStyleRecord fill;
    fill.color = colour;
    tag.fills = {fill};
    StyleChange start;
    start.moveTo = true;
    start.x = left * kTwips;
    start.y = top * kTwips;
    start.fill0 = -1;
    // The path goes right, down, left and up, with y growing downwards, so the inside lies on its
    // right, the side that fill 1 paints.
    start.fill1 = 1;
    ShapeRecords records(1, 0);
    const int width = (right - left) * kTwips, height = (bottom - top) * kTwips;
    records.change(start).line(width, 0).line(0, height).line(-width, 0).line(0, -height);
    return shapeBody(id, tag, records);
}

}  // namespace testsupport
