// Morph shapes: the two shapes and their styles as read, the in-between shape at a ratio
// (styles, widths, swapped fill sides, edges taken in order across the end shape's
// paths), one tessellation per ratio, and drawing like the shape of the same outline.

#include <cmath>

#include "swf/core/BitmapCharacter.h"
#include "swf/core/CxForm.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/render/Morph2CharacterDef.h"
#include "swf/runtime/BitmapInfo.h"
#include "tests/swf/render/ShapeFixture.h"

using namespace swf;
using namespace swftest;
using namespace testsupport;

namespace {

smart_ptr<Morph2CharacterDef> readMorph(Player* player, const Bytes& body, int tagType,
                                        MovieDefinitionSub* movie = nullptr) {
    MemoryFile file(body);
    Stream in(file.get(), false);
    in.readU16();
    smart_ptr<Morph2CharacterDef> morph = new Morph2CharacterDef(player);
    morph->read(&in, tagType, true, movie);
    return morph;
}

class MorphShape : public ShapeFixture {
protected:
    smart_ptr<Morph2CharacterDef> read(const MorphTag& tag, const ShapeRecords& start, const ShapeRecords& end,
                                       MovieDefinitionSub* movie = nullptr) {
        return readMorph(player(), morphShapeBody(1, tag, start, end), tag.tagType, movie);
    }

    // Draws an instance at the ratio under a uniform scale.
    void draw(Morph2CharacterDef* morph, float ratio, float scale = 1.0f) {
        smart_ptr<Character> instance = morph->createCharacterInstance(nullptr, 1);
        instance->setRatio(ratio);
        instance->setMatrix(Matrix(scale, 0, 0, 0, scale, 0));
        morph->display(instance.get_ptr());
    }
};

MorphFillStyleRecord solidMorph(Rgba start, Rgba end) {
    MorphFillStyleRecord fill;
    fill.startColor = start;
    fill.endColor = end;
    return fill;
}

// A square of 100 pixels with its five edges (the last one of length 0), fill 1 on
// side 0.
ShapeRecords startSquare() {
    ShapeRecords records(1, 1);
    StyleChange begin;
    begin.moveTo = true;
    begin.fill0 = 1;
    begin.line = 1;
    records.change(begin).line(2000, 0).line(0, 2000).line(-2000, 0).line(0, -2000).line(0, 0, true);
    return records;
}

// The same five edges at twice the size and 1000 twips on, split over two paths.
ShapeRecords endSquare() {
    ShapeRecords records(0, 0);
    records.moveTo(1000, 1000).line(4000, 0).line(0, 4000).line(-4000, 0);
    records.moveTo(1000, 5000).line(0, -4000).line(0, 0, true);
    return records;
}

MorphTag squareTag(int tagType = 46) {
    MorphTag tag;
    tag.tagType = tagType;
    tag.startBounds = {0, 2000, 0, 2000};
    tag.endBounds = {1000, 5000, 1000, 5000};
    tag.fills = {solidMorph(Rgba{255, 0, 0, 255}, Rgba{0, 0, 255, 55})};
    MorphLineStyleRecord line;
    line.startWidth = 20;
    line.endWidth = 41;
    line.startColor = Rgba{0, 0, 0, 255};
    line.endColor = Rgba{200, 100, 50, 255};
    tag.lines = {line};
    return tag;
}

}  // namespace

TEST_F(MorphShape, TheInBetweenShape) {
    smart_ptr<Morph2CharacterDef> morph = read(squareTag(), startSquare(), endSquare());
    ASSERT_TRUE(morph->isReadable());
    EXPECT_EQ(1, morph->getStartShape().getFillStyles().size());
    EXPECT_EQ(1, morph->getEndShape().getLineStyles().size());
    EXPECT_EQ(1, morph->getStartShape().getPaths().size());
    EXPECT_EQ(2, morph->getEndShape().getPaths().size());

    // Read, the definition holds ratio 0 already: bounds and hit tests answer before any
    // drawing. The fill sides are swapped.
    EXPECT_EQ(0.0f, morph->getLastRatio());
    Rect bound;
    morph->getBound(&bound);
    EXPECT_EQ(100, bound.m_x_max);
    ASSERT_EQ(1, morph->getPaths().size());
    EXPECT_EQ(0, morph->getPaths()[0].m_fill0);
    EXPECT_EQ(1, morph->getPaths()[0].m_fill1);
    EXPECT_EQ(1, morph->getPaths()[0].m_line);
    EXPECT_TRUE(morph->pointTestLocal(50, 50));

    struct Case {
        float ratio;
        float startX, firstAnchorX, thirdAnchorY, fourthAnchorY;
        Color fill, line;
        float width;
    };
    // Widths 20 and 41 twips at 0.5: 20 + 10.5 + 0.5 = 31 twips.
    for (const Case& c : {Case{0.5f, 500, 3500, 3500, 500, Color(128, 0, 128, 155), Color(100, 50, 25, 255), 1.55f},
                          Case{1.0f, 1000, 5000, 5000, 1000, Color(0, 0, 255, 55), Color(200, 100, 50, 255), 2.05f}}) {
        SCOPED_TRACE(c.ratio);
        draw(morph.get_ptr(), c.ratio);
        EXPECT_EQ(c.ratio, morph->getLastRatio());
        const Path& path = morph->getPaths()[0];
        ASSERT_EQ(5, path.m_edges.size());
        EXPECT_FLOAT_EQ(c.startX, path.m_ax);
        EXPECT_FLOAT_EQ(c.firstAnchorX, path.m_edges[0].m_ax);
        EXPECT_FLOAT_EQ(c.thirdAnchorY, path.m_edges[2].m_ay);
        // The fourth edge is the first of the end shape's second path.
        EXPECT_FLOAT_EQ(c.fourthAnchorY, path.m_edges[3].m_ay);
        EXPECT_TRUE(path.m_edges[3].isStraight());
        const Color fill = morph->getFillStyles()[0].m_color;
        EXPECT_EQ(c.fill.m_r, fill.m_r);
        EXPECT_EQ(c.fill.m_b, fill.m_b);
        EXPECT_EQ(c.fill.m_a, fill.m_a);
        EXPECT_EQ(c.line.m_g, morph->getLineStyles()[0].m_color.m_g);
        EXPECT_FLOAT_EQ(c.width, morph->getLineStyles()[0].m_width);
    }
    morph->getBound(&bound);
    EXPECT_EQ(250, bound.m_x_max);
    EXPECT_FALSE(morph->pointTestLocal(20, 20));
    EXPECT_TRUE(morph->pointTestLocal(200, 200));

    // An end shape with fewer edges: the ones it lacks stay where the start has them.
    ShapeRecords shortEnd(0, 0);
    shortEnd.moveTo(1000, 1000).line(4000, 0).line(0, 4000);
    smart_ptr<Morph2CharacterDef> partial = read(squareTag(), startSquare(), shortEnd);
    draw(partial.get_ptr(), 1.0f);
    const Path& path = partial->getPaths()[0];
    EXPECT_FLOAT_EQ(5000, path.m_edges[1].m_ay);
    EXPECT_FLOAT_EQ(0, path.m_edges[2].m_ax);
    EXPECT_FLOAT_EQ(2000, path.m_edges[2].m_ay);
}

// Ratios that are no position between the shapes (a script's NaN, infinities, 1e30) are
// stored as the nearer end, NaN as the start: the morph draws its start or end shape.
TEST_F(MorphShape, RatiosOutsideTheShapesDrawTheNearerEnd) {
    smart_ptr<Morph2CharacterDef> morph = read(squareTag(), startSquare(), endSquare());
    const float nan = std::nanf("");
    const float infinity = HUGE_VALF;
    struct Case {
        float ratio;
        float stored;
        uint8_t red;
    };
    for (const Case& c : {Case{nan, 0, 255}, Case{infinity, 1, 0}, Case{-infinity, 0, 255}, Case{1e30f, 1, 0},
                          Case{-1e30f, 0, 255}, Case{1.5f, 1, 0}}) {
        SCOPED_TRACE(c.ratio);
        smart_ptr<Character> instance = morph->createCharacterInstance(nullptr, 1);
        instance->setRatio(c.ratio);
        EXPECT_EQ(c.stored, instance->getRatio());
        morph->display(instance.get_ptr());
        EXPECT_EQ(c.red, morph->getFillStyles()[0].m_color.m_r);
        EXPECT_FLOAT_EQ(c.stored == 1 ? 1000 : 0, morph->getPaths()[0].m_ax);
    }
}

TEST_F(MorphShape, StyleRecordsAsRead) {
    smart_ptr<MovieDefImpl> movie = new MovieDefImpl(player(), 0, 0, "morph.swf");
    movie->addBitmapCharacter(9, new BitmapCharacter(player(), new BitmapInfo(BitmapInfo::KIND_RGBA, 8, 8, ""),
                                                     nullptr));
    // 300 fill styles: a count of 255, then 300 in 16 bits.
    MorphTag many = squareTag();
    many.fills.clear();
    for (int i = 0; i < 300; ++i) many.fills.push_back(solidMorph(Rgba{uint8_t(i), 0, 0, 255}, Rgba{}));
    smart_ptr<Morph2CharacterDef> morph = read(many, startSquare(), endSquare());
    EXPECT_EQ(300, morph->getStartShape().getFillStyles().size());
    EXPECT_EQ(300, morph->getFillStyles().size());
    EXPECT_EQ(43, morph->getStartShape().getFillStyles()[299].m_color.m_r);
    EXPECT_EQ(1, morph->getPaths().size());

    // DefineMorphShape2: a line with a miter join and a fill is opaque white; bitmap
    // types 0x42 and 0x43 read like 0x40 and 0x41.
    MorphTag two = squareTag(84);
    two.strokeFlags = 0x01;
    MorphFillStyleRecord bitmap;
    bitmap.type = 0x42;
    bitmap.bitmapId = 9;
    bitmap.startMatrix.hasScale = true;
    bitmap.startMatrix.scaleX = bitmap.startMatrix.scaleY = 20 << 16;
    bitmap.endMatrix = bitmap.startMatrix;
    bitmap.endMatrix.translateX = 400;
    two.fills = {bitmap, solidMorph(Rgba{1, 1, 1, 1}, Rgba{2, 2, 2, 2})};
    two.lines[0].join = 2;
    two.lines[0].miterLimit = 3;
    two.lines[0].hasFill = true;
    two.lines[0].fill = solidMorph(Rgba{255, 0, 0, 255}, Rgba{0, 255, 0, 255});
    morph = read(two, startSquare(), endSquare(), movie.get_ptr());
    ASSERT_TRUE(morph->isReadable());
    EXPECT_TRUE(morph->usesScalingStrokes());
    EXPECT_FALSE(morph->usesNonScalingStrokes());
    const FillStyle& start = morph->getStartShape().getFillStyles()[0];
    EXPECT_EQ(0x42, start.m_type);
    EXPECT_EQ(movie->getBitmapCharacter(9), start.m_bitmapCharacter.get_ptr());
    EXPECT_EQ(movie->getBitmapCharacter(9), morph->getEndShape().getFillStyles()[0].m_bitmapCharacter.get_ptr());
    EXPECT_EQ(2, morph->getEndShape().getFillStyles()[1].m_color.m_a);
    draw(morph.get_ptr(), 0.5f);
    Point texel;
    morph->getFillStyles()[0].m_bitmapMatrix.transform(&texel, Point(30, 0));
    EXPECT_NEAR(20, texel.m_x, 1e-4);  // half of the 20 pixels the end matrix moves
    EXPECT_EQ(255, morph->getLineStyles()[0].m_color.m_g);
    EXPECT_EQ(255, morph->getLineStyles()[0].m_color.m_b);

    // A fill type a morph record cannot have ends the read: logged, nothing drawn.
    MorphTag focal = squareTag(84);
    focal.fills[0].type = 0x13;
    m_host.clearLines();
    morph = read(focal, startSquare(), endSquare());
    EXPECT_FALSE(morph->isReadable());
    EXPECT_TRUE(logged("fill style type 0x13 can't be read"));
    handler()->calls.clear();
    draw(morph.get_ptr(), 0.0f);
    EXPECT_TRUE(handler()->calls.empty());
}

TEST_F(MorphShape, OneTessellationPerRatioLikeItsShapeTwin) {
    setEdgeAntiAliasingEnabled(true);
    // A linear gradient morph and the DefineShape3 of its start.
    MorphTag tag = squareTag();
    MorphFillStyleRecord gradient;
    gradient.type = 0x10;
    gradient.startMatrix.hasScale = true;
    gradient.startMatrix.scaleX = gradient.startMatrix.scaleY = 4000;
    gradient.startMatrix.translateX = gradient.startMatrix.translateY = 1000;
    gradient.endMatrix = gradient.startMatrix;
    gradient.startStops = {GradientStop{0, Rgba{255, 0, 0, 255}}, GradientStop{200, Rgba{0, 255, 0, 128}}};
    gradient.endStops = {GradientStop{50, Rgba{0, 0, 0, 255}}, GradientStop{255, Rgba{0, 0, 0, 255}}};
    tag.fills = {gradient};
    smart_ptr<Morph2CharacterDef> morph = read(tag, startSquare(), endSquare());

    ShapeTag twin;
    twin.tagType = 32;
    twin.bounds = {0, 2000, 0, 2000};
    FillStyleRecord fill;
    fill.type = 0x10;
    fill.matrix = gradient.startMatrix;
    fill.stops = gradient.startStops;
    twin.fills = {fill};
    twin.lines = {LineStyleRecord{20, Rgba{0, 0, 0, 255}}};
    ShapeRecords records(1, 1);
    StyleChange begin;
    begin.moveTo = true;
    begin.fill1 = 1;  // the side the morph's in-between shape has it on
    begin.line = 1;
    records.change(begin).line(2000, 0).line(0, 2000).line(-2000, 0).line(0, -2000).line(0, 0, true);
    smart_ptr<ShapeCharacterDef> shape = readShape(shapeBody(1, twin, records), 32);

    const FillStyle& a = morph->getFillStyles()[0];
    const FillStyle& b = shape->getFillStyles()[0];
    EXPECT_EQ(b.m_type, a.m_type);
    EXPECT_FLOAT_EQ(b.m_gradientMatrix.m00, a.m_gradientMatrix.m00);
    EXPECT_FLOAT_EQ(b.m_gradientMatrix.m02, a.m_gradientMatrix.m02);
    EXPECT_FLOAT_EQ(b.m_gradientMatrix.m11, a.m_gradientMatrix.m11);
    EXPECT_FLOAT_EQ(b.m_gradientMatrix.m12, a.m_gradientMatrix.m12);
    ASSERT_EQ(2, a.m_gradients.size());
    EXPECT_EQ(200, a.m_gradients[1].m_ratio);
    EXPECT_EQ(128, a.m_gradients[1].m_color.m_a);

    // Drawn at ratio 0 twice: one tessellation, the same calls as the shape's.
    handler()->calls.clear();
    draw(morph.get_ptr(), 0.0f);
    const MeshSet* first = morph->getMeshSet();
    ASSERT_TRUE(first);
    const std::vector<std::string> morphCalls = handler()->calls;
    const auto* morphBitmap = dynamic_cast<const RecordedBitmap*>(a.m_gradientBitmap.get_ptr());
    ASSERT_TRUE(morphBitmap);
    draw(morph.get_ptr(), 0.0f);
    EXPECT_EQ(first, morph->getMeshSet());
    handler()->calls.clear();
    shape->display(Matrix(), CxForm(), 1.0f, shape->getFillStyles(), shape->getLineStyles());
    // The shape made its gradient bitmap when it was read, the morph at its first drawing.
    std::vector<std::string> shapeCalls = handler()->calls;
    ASSERT_GT(shapeCalls.size(), 2u);
    shapeCalls.insert(shapeCalls.begin() + 2, "createBitmap 3 256x8 GradientLinear");
    EXPECT_EQ(shapeCalls, morphCalls);
    const auto* shapeBitmap = dynamic_cast<const RecordedBitmap*>(b.m_gradientBitmap.get_ptr());
    ASSERT_TRUE(shapeBitmap);
    EXPECT_EQ(shapeBitmap->pixels(), morphBitmap->pixels());

    // The fringe is as wide as the shape's: the tolerance of a screen pixel, less the
    // margin, in pixels.
    ASSERT_EQ(1, shape->getMeshSetCount());
    EXPECT_FLOAT_EQ(shape->getMeshSet(0)->getTolerance(), first->getTolerance());
    const Mesh* morphMesh = meshOf(*first, 0, 0);
    const Mesh* shapeMesh = meshOf(*shape->getMeshSet(0), 0, 0);
    ASSERT_TRUE(morphMesh && shapeMesh);
    const array<float>& fringe = morphMesh->getFringe();
    ASSERT_GE(fringe.size(), 4);
    EXPECT_NEAR(1.8 * 0.75, std::hypot(fringe[2] - fringe[0], fringe[3] - fringe[1]), 1e-4);
    EXPECT_EQ(shapeMesh->getFringe().size(), fringe.size());

    // Another ratio: tessellated anew, the gradient made anew. Another scale within the
    // band keeps the set; one beyond it does not.
    handler()->calls.clear();
    draw(morph.get_ptr(), 0.25f);
    EXPECT_NE(nullptr, morph->getMeshSet());
    ASSERT_GT(handler()->calls.size(), 2u);
    EXPECT_EQ("createBitmap 3 256x8 GradientLinear", handler()->calls[2]);
    const MeshSet* quarter = morph->getMeshSet();
    draw(morph.get_ptr(), 0.25f, 0.5f);
    EXPECT_EQ(quarter, morph->getMeshSet());
    EXPECT_FLOAT_EQ(0.75f, morph->getMeshSet()->getTolerance());
    draw(morph.get_ptr(), 0.25f, 2.0f);
    EXPECT_FLOAT_EQ(0.375f, morph->getMeshSet()->getTolerance());
}

namespace {

class MorphWithoutRenderer : public PlayerFixture {};

}  // namespace

TEST_F(MorphWithoutRenderer, InterpolatesButTessellatesNothing) {
    ASSERT_EQ(nullptr, getRenderHandler());
    smart_ptr<Morph2CharacterDef> morph =
        readMorph(player(), morphShapeBody(1, squareTag(), startSquare(), endSquare()), 46);
    smart_ptr<Character> instance = morph->createCharacterInstance(nullptr, 1);
    instance->setRatio(1.0f);
    morph->display(instance.get_ptr());
    EXPECT_EQ(1.0f, morph->getLastRatio());
    EXPECT_EQ(nullptr, morph->getMeshSet());
    EXPECT_TRUE(morph->pointTestLocal(200, 200));
}
