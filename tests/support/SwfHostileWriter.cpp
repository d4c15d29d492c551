/*
 * Builds shapes, fonts and whole movies that cost a player much more work or memory than their
 * size suggests, each scaled by a count argument. The shape functions collect ShapeRecords and
 * return a tag body. The movie functions start from stageMovie, add definitions before the
 * placements that name them, and close with finished, which adds the single frame and the end tag.
 * Counts are used as given, so callers keep them within what the id, depth and offset fields can
 * hold.
 */
#include "tests/support/SwfHostileWriter.h"

#include <cmath>
#include <string>
#include <utility>

#include "swf/vm/ActionCodes.h"
#include "tests/support/As2Assembler.h"
#include "tests/support/SwfBitWriter.h"
#include "tests/support/SwfFontWriter.h"
#include "tests/support/SwfRecordWriter.h"
#include "tests/support/SwfShapeWriter.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/SwfWriter.h"

namespace testsupport {

namespace {

// At 20 twips a pixel this is 400 pixels, the figure the script movie uses for its own
// coordinates.
constexpr int kStage = 8000;  // twips
constexpr int kDefineShape3 = 32;

// Park and Miller's generator: the same points on every run.
class Points {
public:
    // The seed stays below 2^31, so the product fits easily in 64 bits. From the seed 1 the first
    // two values for a range of 8000 are 807 and 3249. The range must be positive, as it is a
    // divisor.
    int32_t next(int32_t range) {
        m_seed = m_seed * 16807 % 2147483647;
        return static_cast<int32_t>(m_seed % range);
    }

private:
    // Must not be 0: the multiplication would then give 0 for ever.
    int64_t m_seed = 1;
};

// The bounds are the whole stage whatever path the caller adds, and are not measured from the
// records.
ShapeTag redFillTag() {
    ShapeTag tag;
    tag.tagType = kDefineShape3;
    tag.bounds = TwipsRect{0, kStage, 0, kStage};
    FillStyleRecord red;
    red.color = Rgba{255, 0, 0, 255};
    tag.fills.push_back(red);
    return tag;
}

StyleChange moveWithFill(int32_t x, int32_t y, int fill0) {
    StyleChange change;
    change.moveTo = true;
    change.x = x;
    change.y = y;
    change.fill0 = fill0;
    return change;
}

// A scale of 1 leaves the scale terms out of the record. Others become 16.16 values, so 8.0 is
// stored as 524288.
MatrixRecord scaled(double scale) {
    MatrixRecord matrix;
    if (scale == 1.0) return matrix;
    matrix.hasScale = true;
    matrix.scaleX = matrix.scaleY = static_cast<int32_t>(scale * 65536.0);
    return matrix;
}

SwfWriter stageMovie() {
    SwfWriter movie;
    movie.setFrameRect(0, kStage, 0, kStage);
    movie.setFrameCount(1);
    return movie;
}

// Call it last and once per movie: it adds the one ShowFrame that the frame count of stageMovie
// promises, then the end tag.
Bytes finished(SwfWriter& movie) {
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

}  // namespace

// The anchors lie on a circle of radius 3000 round (4000,4000). Only the opening move uses
// absolute coordinates; x and y below are relative to the centre, which is enough because curves
// are written as deltas. The last angle is a full turn, so the path ends where it began.
Bytes deepCurvesShape(int id, int curves) {
    ShapeTag tag = redFillTag();
    LineStyleRecord black;
    black.color = Rgba{0, 0, 0, 255};
    tag.lines.push_back(black);
    // One index bit each for fills and lines is enough for style 1, the only one used of each.
    ShapeRecords records(1, 1);
    const double radius = 3000;
    StyleChange start = moveWithFill(static_cast<int32_t>(radius) + 4000, 4000, 1);
    start.line = 1;
    records.change(start);
    int32_t x = static_cast<int32_t>(radius);
    int32_t y = 0;
    for (int i = 1; i <= curves; ++i) {
        const double angle = 2 * M_PI * i / curves;
        const int32_t nextX = static_cast<int32_t>(std::lround(radius * std::cos(angle)));
        const int32_t nextY = static_cast<int32_t>(std::lround(radius * std::sin(angle)));
        // The control point lies far out beyond the chord's middle, alternately on each side.
        const int32_t reach = i % 2 ? 60000 : -60000;
        // The control point is pushed along the radius through the middle of the arc. As reach is
        // halved, it lies 30,000 twips from the chord's middle and pulls the curve's own middle
        // about 15,000 away. A negative reach sends it across the centre to the far side.
        const double middle = 2 * M_PI * (i - 0.5) / curves;
        const int32_t cx = static_cast<int32_t>(std::lround((x + nextX) / 2.0 + reach * std::cos(middle) / 2));
        const int32_t cy = static_cast<int32_t>(std::lround((y + nextY) / 2.0 + reach * std::sin(middle) / 2));
        // The control point is relative to the pen and the anchor to the control point, so the two
        // deltas add up to the step from x, y to nextX, nextY.
        records.curve(cx - x, cy - y, nextX - cx, nextY - cy);
        x = nextX;
        y = nextY;
    }
    return shapeBody(id, tag, records);
}

namespace {

typedef std::vector<std::pair<int32_t, int32_t>> Twips;

// One path of fill 1 from the first point through the others.
Bytes pathShape(int id, const Twips& points) {
    // Needs at least one point, since the first is read without a check. No closing edge is added:
    // a caller that wants one repeats its first point.
    ShapeRecords records(1, 0);
    records.change(moveWithFill(points[0].first, points[0].second, 1));
    for (size_t i = 1; i < points.size(); ++i)
        records.line(points[i].first - points[i - 1].first, points[i].second - points[i - 1].second, true);
    return shapeBody(id, redFillTag(), records);
}

}  // namespace

// With 5 points the step is 2 and the corners are visited as 0, 2, 4, 1, 3, 0. The number must be
// odd for this: 6 points also give a step of 2, which only goes round the triangle 0, 2, 4 twice.
Bytes starShape(int id, int points) {
    const int step = (points - 1) / 2;
    Twips corners;
    for (int i = 0; i <= points; ++i) {
        // The product is taken in 64 bits because i times step passes the 32-bit range for large
        // stars. Reducing it modulo the point count makes the last corner exactly equal to the
        // first.
        const double angle = 2 * M_PI * double(int64_t(i % points) * step % points) / points;
        corners.push_back({4000 + static_cast<int32_t>(std::lround(3900 * std::cos(angle))),
                           4000 + static_cast<int32_t>(std::lround(3900 * std::sin(angle)))});
    }
    return pathShape(id, corners);
}

// Needs at least 1 point for pathShape. The x of each point is drawn from the generator before its
// y, so the first point is (807,3249).
Bytes scribbleShape(int id, int points) {
    Points random;
    Twips path;
    for (int i = 0; i < points; ++i) {
        const int32_t x = random.next(kStage);
        path.push_back({x, random.next(kStage)});
    }
    return pathShape(id, path);
}

Bytes manyRunsShape(int id, int runs) {
    ShapeRecords records(1, 0);
    Points random;
    for (int i = 0; i < runs; ++i) {
        const int32_t x = random.next(kStage);
        const int32_t y = random.next(kStage);
        // Each run has its own move, so no edge joins the one before it, and each selects fill 1
        // again.
        records.change(moveWithFill(x, y, 1));
        records.line(random.next(kStage) - x, random.next(kStage) - y, true);
    }
    return shapeBody(id, redFillTag(), records);
}

// The tag itself has no styles, so the records start with index widths of 0 and each group brings
// the fill it uses.
Bytes manyGroupsShape(int id, int groups) {
    ShapeTag tag = redFillTag();
    tag.fills.clear();
    ShapeRecords records(0, 0);
    Points random;
    for (int i = 0; i < groups; ++i) {
        StyleChange group;
        group.newStyles = true;
        FillStyleRecord fill;
        // The low 16 bits of i go into red and green, so the first 65,536 groups differ in colour;
        // group 258 has red 2 and green 1.
        fill.color = Rgba{uint8_t(i), uint8_t(i >> 8), 255, 255};
        group.fills.push_back(fill);
        // The new styles need a record of their own ahead of the move: an index in the same record
        // would still be written at the old width, and new widths count only from the next record.
        records.change(group);
        // The range is short by the side of the square, which keeps all of it on the stage.
        const int32_t x = random.next(kStage - 100);
        const int32_t y = random.next(kStage - 100);
        records.change(moveWithFill(x, y, 1));
        records.line(100, 0).line(0, 100).line(-100, 0).line(0, -100);
    }
    return shapeBody(id, tag, records);
}

// The body must have been written with id 1, the character placed here, and for the same tag type.
Bytes shapeMovie(int tagType, const Bytes& shapeBody, double scale) {
    SwfWriter movie = stageMovie();
    movie.addTag(tagType, shapeBody);
    movie.addTag(kTagPlaceObject, placeObjectBody(1, 1, scaled(scale)));
    return finished(movie);
}

Bytes scriptedLinesMovie(int lines) {
    using namespace swf;
    // The script runs on a stack. A method call takes its arguments pushed last to first, then
    // their count, the object and the method name. The "c" at the bottom of the first push stays
    // below the call and becomes the name its result is stored under.
    As2Assembler code;
    // c = _root.createEmptyMovieClip("c", 1); c.beginFill(0xFF0000);
    code.push({"c", 1, "c", 2, "_root"}).op(ACTION_GET_VARIABLE).push({"createEmptyMovieClip"});
    code.op(ACTION_CALL_METHOD).op(ACTION_SET_VARIABLE);
    // Each call leaves a result, and the pop removes it; in the loop below, the stack would
    // otherwise grow with each line drawn.
    code.push({0xFF0000, 1, "c"}).op(ACTION_GET_VARIABLE).push({"beginFill"}).op(ACTION_CALL_METHOD).op(ACTION_POP);
    // seed = 1; i = 0;
    code.push({"seed", 1}).op(ACTION_SET_VARIABLE).push({"i", 0}).op(ACTION_SET_VARIABLE);
    code.label("loop");
    // Two steps of the generator, each giving a coordinate in 0..399.
    for (const char* axis : {"px", "py"}) {
        // The first "seed" is the name to assign to and the second is read for its value. The
        // product stays below 2^46, so a script number holds it exactly.
        code.push({"seed", "seed"}).op(ACTION_GET_VARIABLE).push({16807.0}).op(ACTION_MULTIPLY);
        code.push({2147483647.0}).op(ACTION_MODULO).op(ACTION_SET_VARIABLE);
        // Script drawing is in pixels, hence 400 here and not the stage size in twips.
        code.push({axis, "seed"}).op(ACTION_GET_VARIABLE).push({400}).op(ACTION_MODULO).op(ACTION_SET_VARIABLE);
    }
    // c.lineTo(px, py); i = i + 1; if (i < lines) goto loop (x and y would move the root)
    code.push({"py"}).op(ACTION_GET_VARIABLE).push({"px"}).op(ACTION_GET_VARIABLE);
    code.push({2, "c"}).op(ACTION_GET_VARIABLE).push({"lineTo"}).op(ACTION_CALL_METHOD).op(ACTION_POP);
    code.push({"i", "i"}).op(ACTION_GET_VARIABLE).op(ACTION_INCREMENT).op(ACTION_SET_VARIABLE);
    // The test comes after the drawing, so a count of 0 still draws one line.
    code.push({"i"}).op(ACTION_GET_VARIABLE).push({lines}).op(ACTION_LESS2).branchIf("loop");
    code.push({0, "c"}).op(ACTION_GET_VARIABLE).push({"endFill"}).op(ACTION_CALL_METHOD).op(ACTION_POP);
    code.end();
    SwfWriter movie = stageMovie();
    movie.setVersion(8);
    movie.addTag(kTagDoAction, doActionBody(code.bytes()));
    return finished(movie);
}

// A morph pairs the edges of its two shapes one by one. Both come from the same lambda, so each
// has one move and 32 curves in the same order, and only the control points differ.
Bytes morphInstancesMovie(int instances) {
    MorphTag tag;
    tag.startBounds = TwipsRect{0, 400, 0, 400};
    tag.endBounds = tag.startBounds;
    MorphFillStyleRecord fill;
    fill.startColor = Rgba{255, 0, 0, 255};
    fill.endColor = Rgba{0, 0, 255, 255};
    tag.fills.push_back(fill);
    // Both shapes: 32 curves round the middle of a 400-twip square, a circle at the start
    // and, with the control points drawn in, a flower at the end.
    const auto petals = [](double reach) {
        ShapeRecords records(1, 0);
        const double step = M_PI / 16;
        int32_t x = 400;
        int32_t y = 200;
        records.change(moveWithFill(x, y, 1));
        for (int i = 1; i <= 32; ++i) {
            const double middle = step * (i - 0.5);
            const int32_t controlX = 200 + static_cast<int32_t>(std::lround(reach * std::cos(middle)));
            const int32_t controlY = 200 + static_cast<int32_t>(std::lround(reach * std::sin(middle)));
            const int32_t endX = 200 + static_cast<int32_t>(std::lround(200 * std::cos(step * i)));
            const int32_t endY = 200 + static_cast<int32_t>(std::lround(200 * std::sin(step * i)));
            records.curve(controlX - x, controlY - y, endX - controlX, endY - controlY);
            x = endX;
            y = endY;
        }
        return records;
    };
    // The tangents at the ends of each arc meet at this radius, about 201, which makes the curves
    // follow the circle closely. With 60 in its place, each curve dips to about 130 from the
    // centre between its anchors.
    const ShapeRecords circle = petals(200 / std::cos(M_PI / 32));
    const ShapeRecords flower = petals(60);
    SwfWriter movie = stageMovie();
    movie.addTag(kTagDefineMorphShape, morphShapeBody(1, tag, circle, flower));
    // Rounding the root up gives a square grid with room for all: 10 instances take 4 columns.
    // With no instances the value is 0, but the loop that divides by it does not run.
    const int columns = static_cast<int>(std::ceil(std::sqrt(double(instances))));
    for (int i = 0; i < instances; ++i) {
        PlaceRecord place;
        place.depth = i + 1;
        place.characterId = 1;
        // Each instance drawn 160 pixels wide: the instances overlap.
        MatrixRecord matrix = scaled(8.0);
        // Multiplying before dividing keeps the steps even in whole numbers: 4 columns start at 0,
        // 2000, 4000 and 6000 twips.
        matrix.translateX = (i % columns) * kStage / columns;
        matrix.translateY = (i / columns) * kStage / columns;
        place.matrix = matrix;
        // The product needs 64 bits from 32,769 instances on. Four instances get the ratios 0,
        // 16383, 32767 and 49151, so no two share an interpolated shape.
        place.ratio = static_cast<int>(int64_t(i) * 65535 / instances);
        movie.addTag(kTagPlaceObject2, placeObject2Body(place));
    }
    return finished(movie);
}

Bytes hugeBitmapsMovie(int count, int side) {
    SwfWriter movie = stageMovie();
    for (int i = 0; i < count; ++i) {
        // The header states side x side pixels, but the body stops after the two zlib header
        // bytes, so a side of 4000 claims 16 million pixels without data for any.
        Bytes body = losslessHeaderOnly(i + 1, 5, side, side);
        body.push_back(0x78);
        body.push_back(0x9C);
        movie.addTag(kTagDefineBitsLossless2, body, true);
    }
    // All definitions precede the placements; character and depth use the same number, so each
    // bitmap has a depth of its own.
    for (int i = 0; i < count; ++i) movie.addTag(kTagPlaceObject, placeObjectBody(i + 1, i + 1, MatrixRecord()));
    return finished(movie);
}

// The points go round a circle of radius 400 at (500,-500). The loop stops before repeating the
// first, as glyphOutline adds the closing edge. With very many edges neighbouring points round to
// the same place, and those zero-length edges are still written.
Bytes longGlyph(int edges) {
    std::vector<std::pair<int32_t, int32_t>> polygon;
    for (int i = 0; i < edges; ++i) {
        const double angle = 2 * M_PI * i / edges;
        polygon.push_back({static_cast<int32_t>(std::lround(500 + 400 * std::cos(angle))),
                           static_cast<int32_t>(std::lround(-500 + 400 * std::sin(angle)))});
    }
    return glyphOutline(polygon);
}

Bytes oneShapeFontBody(int id, int glyphs, const Bytes& glyph) {
    SwfBitWriter out;
    out.writeU16(static_cast<uint32_t>(id));
    // Each entry is the size of the table itself, so all point at the byte after it. Three glyphs
    // give 6, 6, 6, and a reader still finds the count as 6 / 2.
    for (int i = 0; i < glyphs; ++i) out.writeU16(static_cast<uint32_t>(glyphs * 2));
    out.writeBytes(glyph);
    return out.bytes();
}

namespace {

// DefineFont2 with wide offsets and no layout: the offsets as given (from the table's
// start), the code-table offset after the data, the data, then codes 1, 2, ...
Bytes font2WithOffsets(int id, const std::vector<uint32_t>& offsets, const Bytes& data) {
    SwfBitWriter out;
    out.writeU16(static_cast<uint32_t>(id));
    out.writeU8(0x08);  // wide offsets
    out.writeU8(0);
    out.writeStringWithLength("Hostile");
    out.writeU16(static_cast<uint32_t>(offsets.size()));
    // Table entries count from the table's start, while the offsets passed in count from the data,
    // so the table's size is added to each. The extra entry is for the code table.
    const uint32_t table = static_cast<uint32_t>(offsets.size() + 1) * 4;
    for (uint32_t offset : offsets) out.writeU32(table + offset);
    out.writeU32(table + static_cast<uint32_t>(data.size()));
    out.writeBytes(data);
    // The codes are single bytes that run from 1 to 255 and then start again, so 0 is not used and
    // fonts above 255 glyphs repeat codes.
    for (size_t i = 0; i < offsets.size(); ++i) out.writeU8(static_cast<uint32_t>(1 + i % 255));
    return out.bytes();
}

}  // namespace

Bytes oneShapeFont2Body(int id, int glyphs, const Bytes& glyph) {
    return font2WithOffsets(id, std::vector<uint32_t>(size_t(glyphs), 0), glyph);
}

// With 6 glyphs and a run of 4 bytes the offsets are 0, 1, 2, 3, 0, 1. The run must have at least
// 1 byte, as its length is the divisor.
Bytes overlappingGlyphsFont2Body(int id, int glyphs, int runBytes) {
    std::vector<uint32_t> offsets;
    for (int i = 0; i < glyphs; ++i) offsets.push_back(static_cast<uint32_t>(i % runBytes));
    Bytes data(size_t(runBytes), 0xFF);
    // This byte follows the run and is no glyph's start; it puts zero bits after the ones.
    data.push_back(0);
    return font2WithOffsets(id, offsets, data);
}

Bytes fontMovie(int tagCode, const Bytes& fontBody) {
    SwfWriter movie = stageMovie();
    movie.addTag(tagCode, fontBody, true);
    return finished(movie);
}

}  // namespace testsupport
