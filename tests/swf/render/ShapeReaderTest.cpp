// Reading shape tags: the style arrays and their counts, the colours by tag type, the
// records of edges and style changes, and the fill and line styles that reach the render
// handler.

#include "swf/core/BitmapCharacter.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/runtime/BitmapInfo.h"
#include "tests/swf/render/ShapeFixture.h"

using namespace swf;
using namespace swftest;
using namespace testsupport;

namespace {

class ShapeReader : public ShapeFixture {
protected:
    smart_ptr<ShapeCharacterDef> read(const ShapeTag& tag, const ShapeRecords& records,
                                      MovieDefinitionSub* movie = nullptr) {
        return readShape(shapeBody(1, tag, records), tag.tagType, movie);
    }

    // What applying a fill style asks of the render handler.
    std::vector<std::string> applied(const FillStyle& fill) {
        handler()->calls.clear();
        fill.apply(0, 1.0f);
        return handler()->calls;
    }
};

FillStyleRecord solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    FillStyleRecord fill;
    fill.color = Rgba{r, g, b, a};
    return fill;
}

// One edge, so the path after the styles shows that the arrays were read to their end.
ShapeRecords oneEdge(int fill0 = 1) {
    ShapeRecords records(8, 8);
    records.styles(fill0, -1, -1).line(100, 0);
    return records;
}

}  // namespace

TEST_F(ShapeReader, StyleArraysAndTheirCounts) {
    struct Case {
        int tagType;
        int fills;
        int lines;
        bool longFillCount;
    };
    // DefineShape keeps a fill count of 255; later tags read a 16-bit count after it; a
    // line count of 255 is always followed by one.
    for (const Case& c : {Case{2, 255, 0, false}, Case{22, 300, 0, false}, Case{22, 3, 0, true},
                          Case{2, 1, 256, false}, Case{32, 0, 255, false}}) {
        SCOPED_TRACE(testing::Message() << "tag " << c.tagType << " fills " << c.fills << " lines " << c.lines);
        ShapeTag tag;
        tag.tagType = c.tagType;
        tag.bounds = {-20, 2000, 0, 1000};
        tag.longFillCount = c.longFillCount;
        for (int i = 0; i < c.fills; ++i) tag.fills.push_back(solid(uint8_t(i), 0, 0));
        for (int i = 0; i < c.lines; ++i) tag.lines.push_back(LineStyleRecord());
        smart_ptr<ShapeCharacterDef> shape = read(tag, oneEdge());
        EXPECT_EQ(c.fills, shape->getFillStyles().size());
        EXPECT_EQ(c.lines, shape->getLineStyles().size());
        if (c.fills > 0) EXPECT_EQ(uint8_t(c.fills - 1), shape->getFillStyles().back().m_color.m_r);
        ASSERT_EQ(1, shape->getPaths().size());
        EXPECT_EQ(1, shape->getPaths()[0].m_fill0);
        EXPECT_EQ(100, shape->getPaths()[0].m_edges[0].m_ax);
        Rect bound;
        shape->getBound(&bound);
        EXPECT_EQ(-1, bound.m_x_min);
        EXPECT_EQ(100, bound.m_x_max);
        EXPECT_EQ(50, bound.m_y_max);
    }
}

TEST_F(ShapeReader, ColoursGradientsAndDefineShape4Lines) {
    // Solid colours: RGB up to DefineShape2 (opaque), RGBA from DefineShape3.
    for (const int tagType : {2, 22, 32, 83}) {
        ShapeTag tag;
        tag.tagType = tagType;
        tag.fills.push_back(solid(1, 2, 3, 7));
        tag.lines.push_back(LineStyleRecord{30, Rgba{4, 5, 6, 8}});
        smart_ptr<ShapeCharacterDef> shape = read(tag, oneEdge());
        const bool alpha = tagType > 22;
        EXPECT_EQ(alpha ? 7 : 255, shape->getFillStyles()[0].m_color.m_a) << tagType;
        EXPECT_EQ(3, shape->getFillStyles()[0].m_color.m_b) << tagType;
        EXPECT_EQ(alpha ? 8 : 255, shape->getLineStyles()[0].m_color.m_a) << tagType;
        EXPECT_EQ(1.5f, shape->getLineStyles()[0].m_width) << tagType;
        EXPECT_EQ(1, shape->getPaths().size()) << tagType;
    }

    // A gradient count byte of 0x2F gives 15 records (the spread bits are dropped); the
    // style's colour is the first record's. A focal gradient is read past.
    ShapeTag tag;
    tag.tagType = 32;
    FillStyleRecord gradient;
    gradient.type = 0x10;
    gradient.countByte = 0x2F;
    for (int i = 0; i < 15; ++i) gradient.stops.push_back(GradientStop{uint8_t(i * 17), Rgba{uint8_t(i), 0, 0, 255}});
    FillStyleRecord focal;
    focal.type = 0x13;
    focal.stops = {GradientStop{0, Rgba{}}, GradientStop{255, Rgba{}}};
    focal.focalPoint = 0x0080;
    tag.fills = {gradient, focal, solid(9, 9, 9)};
    smart_ptr<ShapeCharacterDef> shape = read(tag, oneEdge(3));
    ASSERT_EQ(3, shape->getFillStyles().size());
    EXPECT_EQ(15, shape->getFillStyles()[0].m_gradients.size());
    EXPECT_EQ(238, shape->getFillStyles()[0].m_gradients[14].m_ratio);
    EXPECT_EQ(0, shape->getFillStyles()[0].m_color.m_r);
    EXPECT_EQ(0x13, shape->getFillStyles()[1].m_type);
    EXPECT_EQ(0, shape->getFillStyles()[1].m_gradients.size());
    EXPECT_TRUE(applied(shape->getFillStyles()[1]).empty());
    EXPECT_EQ(9, shape->getFillStyles()[2].m_color.m_r);
    EXPECT_EQ(3, shape->getPaths()[0].m_fill0);

    // DefineShape4: the edge bound and the stroke flags; a line with a miter join carries
    // its factor, and one with a fill is opaque white at its width.
    ShapeTag four;
    four.tagType = 83;
    four.bounds = {0, 400, 0, 400};
    four.edgeBounds = {20, 380, 40, 360};
    four.strokeFlags = 0x02;
    LineStyleRecord miter;
    miter.width = 60;
    miter.join = 2;
    miter.miterLimit = 0x0300;
    miter.hasFill = true;
    miter.fill = solid(255, 0, 0);
    LineStyleRecord round;
    round.color = Rgba{1, 2, 3, 4};
    four.lines = {miter, round};
    shape = read(four, oneEdge());
    EXPECT_EQ(1, shape->getEdgeBound().m_x_min);
    EXPECT_EQ(18, shape->getEdgeBound().m_y_max);
    EXPECT_TRUE(shape->usesNonScalingStrokes());
    EXPECT_FALSE(shape->usesScalingStrokes());
    const LineStyle& filled = shape->getLineStyles()[0];
    EXPECT_EQ(0x0300, filled.m_miterLimitFactor);
    EXPECT_TRUE(filled.m_hasFill);
    EXPECT_EQ(255, filled.m_fill.m_color.m_r);
    EXPECT_EQ(0, filled.m_fill.m_color.m_g);
    handler()->calls.clear();
    filled.apply(1.0f);
    EXPECT_EQ((std::vector<std::string>{"lineColor 255,255,255,255", "lineWidth 3"}), handler()->calls);
    EXPECT_EQ(4, shape->getLineStyles()[1].m_color.m_a);
}

TEST_F(ShapeReader, EdgesAndStyleChanges) {
    ShapeTag tag;
    tag.tagType = 22;
    tag.fills = {solid(1, 0, 0), solid(2, 0, 0)};
    tag.lines = {LineStyleRecord()};
    StyleChange newStyles;
    newStyles.newStyles = true;
    newStyles.fills = {solid(3, 0, 0), solid(4, 0, 0)};
    newStyles.lines = {LineStyleRecord(), LineStyleRecord()};
    StyleChange zeroBits;
    zeroBits.newStyles = true;
    zeroBits.fillBits = 0;
    zeroBits.lineBits = 0;

    ShapeRecords records(2, 1);
    records.moveTo(100, 200)
        .styles(2, 0, 1)
        .line(0, 40)      // vertical: dy only
        .line(30, 0)      // horizontal: dx only
        .line(-5, 7)      // general
        .curve(10, -10, 20, 30)
        .styles(-1, 1, -1)  // a new path at the pen
        .line(1, 1)
        .styles(0, -1, -1)  // an empty path keeps its styles through the new styles
        .change(newStyles)
        .line(2, 2)
        .styles(2, -1, 2)  // counted from the new base; 0 stays 0
        .line(3, 3)
        .change(newStyles)  // appended after a path with edges: its styles become -1
        .line(4, 4)
        .change(zeroBits)
        .styles(1, 1, 1)  // no bits: no index read, nothing changes
        .line(5, 5);
    smart_ptr<ShapeCharacterDef> shape = read(tag, records);
    EXPECT_EQ(6, shape->getFillStyles().size());
    EXPECT_EQ(5, shape->getLineStyles().size());

    const array<Path>& paths = shape->getPaths();
    struct Expected {
        int fill0, fill1, line;
        float startX, startY;
        int edges;
        bool marker;
    };
    const std::vector<Expected> expected = {
        {2, 0, 1, 100, 200, 4, false},
        {2, 1, 1, 155, 267, 1, false},
        {0, 0, 0, 0, 0, 0, true},
        {0, 1, 1, 156, 268, 1, false},
        {4, 1, 3, 158, 270, 1, false},
        {0, 0, 0, 0, 0, 0, true},
        // After a new-styles record the path keeps its start (a move-to usually follows).
        {-1, -1, -1, 158, 270, 1, false},
        {0, 0, 0, 0, 0, 0, true},
        {-1, -1, -1, 158, 270, 1, false},
    };
    ASSERT_EQ(int(expected.size()), paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(i);
        const Path& path = paths[i];
        EXPECT_EQ(expected[i].marker, path.m_newShape);
        EXPECT_EQ(expected[i].edges, path.m_edges.size());
        if (expected[i].marker) continue;
        EXPECT_EQ(expected[i].fill0, path.m_fill0);
        EXPECT_EQ(expected[i].fill1, path.m_fill1);
        EXPECT_EQ(expected[i].line, path.m_line);
        EXPECT_EQ(expected[i].startX, path.m_ax);
        EXPECT_EQ(expected[i].startY, path.m_ay);
    }
    const array<Edge>& edges = paths[0].m_edges;
    EXPECT_EQ(100, edges[0].m_ax);
    EXPECT_EQ(240, edges[0].m_ay);
    EXPECT_TRUE(edges[0].isStraight());
    EXPECT_EQ(130, edges[1].m_ax);
    EXPECT_EQ(240, edges[1].m_ay);
    EXPECT_EQ(125, edges[2].m_ax);
    EXPECT_EQ(247, edges[2].m_ay);
    EXPECT_FALSE(edges[3].isStraight());
    EXPECT_EQ(135, edges[3].m_cx);
    EXPECT_EQ(237, edges[3].m_cy);
    EXPECT_EQ(155, edges[3].m_ax);
    EXPECT_EQ(267, edges[3].m_ay);
}

TEST_F(ShapeReader, FillStylesReachTheRenderHandler) {
    smart_ptr<MovieDefImpl> movie = new MovieDefImpl(player(), 0, 0, "fills.swf");
    movie->addBitmapCharacter(5, new BitmapCharacter(player(), new BitmapInfo(BitmapInfo::KIND_RGBA, 16, 8, ""),
                                                     nullptr));
    ShapeTag tag;
    tag.tagType = 32;
    tag.fills.push_back(solid(10, 20, 30, 40));
    for (const int type : {0x40, 0x41, 0x42, 0x43}) {
        FillStyleRecord bitmap;
        bitmap.type = type;
        bitmap.bitmapId = 5;
        bitmap.matrix.hasScale = true;
        bitmap.matrix.scaleX = bitmap.matrix.scaleY = 20 << 16;  // one bitmap pixel a pixel
        bitmap.matrix.translateX = 200;
        tag.fills.push_back(bitmap);
    }
    FillStyleRecord missing;
    missing.type = 0x40;
    missing.bitmapId = 6;
    tag.fills.push_back(missing);
    smart_ptr<ShapeCharacterDef> shape = read(tag, oneEdge(), movie.get_ptr());
    const array<FillStyle>& fills = shape->getFillStyles();
    ASSERT_EQ(6, fills.size());
    EXPECT_EQ((std::vector<std::string>{"fillColor 0 10,20,30,40"}), applied(fills[0]));
    // Clamped for type 0x42 only.
    EXPECT_EQ((std::vector<std::string>{"bitmap 0 16x8 1"}), applied(fills[1]));
    EXPECT_EQ((std::vector<std::string>{"bitmap 0 16x8 1"}), applied(fills[2]));
    EXPECT_EQ((std::vector<std::string>{"bitmap 0 16x8 0"}), applied(fills[3]));
    EXPECT_EQ((std::vector<std::string>{"bitmap 0 16x8 1"}), applied(fills[4]));
    // The bitmap matrix maps the shape's pixels to the bitmap's.
    Point texel;
    fills[1].m_bitmapMatrix.transform(&texel, Point(12, 3));
    EXPECT_NEAR(2, texel.m_x, 1e-5);
    EXPECT_NEAR(3, texel.m_y, 1e-5);
    // No such bitmap: nothing drawn.
    EXPECT_EQ(nullptr, fills[5].m_bitmapCharacter.get_ptr());
    EXPECT_TRUE(applied(fills[5]).empty());
}
