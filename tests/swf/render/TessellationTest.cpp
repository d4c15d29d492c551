// Tessellation with the GLU tesselator, without GL: the areas the triangles cover, the
// layers and the order in which they draw, strokes, the anti-aliasing fringe, the mesh
// cache's scale bands and the bounds on the work one shape can ask for.

#include <cmath>

#include "swf/core/CxForm.h"
#include "swf/core/GenericCharacter.h"
#include "swf/core/TypeIds.h"
#include "swf/render/TriangleIntersector.h"
#include "tests/swf/render/ShapeFixture.h"

using namespace swf;
using namespace swftest;

namespace {

class Tessellation : public ShapeFixture {
protected:
    // Draws the shape with its own styles under a uniform scale; the calls it made.
    std::vector<std::string> draw(const ShapeCharacterDef& shape, float scale = 1.0f, float pixelScale = 1.0f) {
        handler()->calls.clear();
        shape.display(Matrix(scale, 0, 0, 0, scale, 0), CxForm(), pixelScale, shape.getFillStyles(),
                      shape.getLineStyles());
        return handler()->calls;
    }
};

float distance(const float* a, const float* b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

}  // namespace

TEST_F(Tessellation, FillsCoverTheirAreaHolesIncluded) {
    // A 100 x 50 pixel rectangle given as its four sides, each its own path: the runs are
    // joined into one outline first.
    smart_ptr<ShapeCharacterDef> sides = newShape();
    sides->getFillStyles().push_back(solidFill(255, 0, 0));
    sides->getPaths().push_back(polyline(0, 1, 0, {{0, 0}, {2000, 0}}));
    sides->getPaths().push_back(polyline(0, 1, 0, {{2000, 1000}, {0, 1000}}));
    sides->getPaths().push_back(polyline(0, 1, 0, {{2000, 0}, {2000, 1000}}));
    sides->getPaths().push_back(polyline(0, 1, 0, {{0, 1000}, {0, 0}}));
    MeshSet rectangleSet(*sides, 1.0f);
    EXPECT_NEAR(5000.0, fillArea(rectangleSet, 0), 1e-3);
    ASSERT_EQ(1, rectangleSet.getLayerCount());

    // A square with a square hole (odd winding), the hole its own path.
    smart_ptr<ShapeCharacterDef> frame = newShape();
    frame->getFillStyles().push_back(solidFill(0, 255, 0));
    frame->getPaths().push_back(rectangle(0, 1, 0, 0, 0, 2000, 2000));
    frame->getPaths().push_back(rectangle(0, 1, 0, 500, 500, 1500, 1500));
    MeshSet frameSet(*frame, 1.0f);
    EXPECT_NEAR(10000.0 - 2500.0, fillArea(frameSet, 0), 1e-3);

    // Curves are flattened, not cut to their chords (an octagon would cover 10% less).
    smart_ptr<ShapeCharacterDef> disc = newShape();
    disc->getFillStyles().push_back(solidFill(0, 0, 255));
    disc->getPaths().push_back(circle(1, 0, 0, 0, 2000));
    MeshSet discSet(*disc, 1.0f);
    EXPECT_NEAR(M_PI * 100 * 100, fillArea(discSet, 0), 0.005 * M_PI * 100 * 100);

    // A curve whose control point is the middle of its chord is its anchor alone.
    smart_ptr<ShapeCharacterDef> flat = newShape();
    flat->getLineStyles().push_back(lineStyle(1, 0, 0, 0));
    Path chord(0, 0, 0, 0, 1);
    chord.m_edges.push_back(Edge(1000, 0, 2000, 0));
    chord.m_edges.push_back(Edge(2000, 1000, 2000, 2000));
    flat->getPaths().push_back(chord);
    MeshSet flatSet(*flat, 0.01f);
    ASSERT_EQ(1, flatSet.getLayer(0).m_lineStrips.size());
    const array<float>& strip = flatSet.getLayer(0).m_lineStrips[0]->getCoordinates();
    ASSERT_EQ(6, strip.size());
    EXPECT_EQ(100, strip[2]);
    EXPECT_EQ(0, strip[3]);
}

TEST_F(Tessellation, StyleGroupsAreLayersDrawnInOrder) {
    // Group 1: a red square with a blue outline; a new-styles record; group 2: a green
    // square. The second group's fill draws over the first group's stroke.
    smart_ptr<ShapeCharacterDef> shape = newShape();
    shape->getFillStyles().push_back(solidFill(255, 0, 0));
    shape->getLineStyles().push_back(lineStyle(2, 0, 0, 255));
    shape->getPaths().push_back(rectangle(0, 1, 1, 0, 0, 200, 200));
    Path marker;
    marker.m_newShape = true;
    shape->getPaths().push_back(marker);
    shape->getFillStyles().push_back(solidFill(0, 255, 0));
    shape->getPaths().push_back(rectangle(0, 2, 0, 100, 100, 300, 300));

    const std::vector<std::string> calls = draw(*shape);
    ASSERT_EQ(1, shape->getMeshSetCount());
    EXPECT_EQ(2, shape->getMeshSet(0)->getLayerCount());
    std::vector<std::string> kinds;
    for (const std::string& call : calls) kinds.push_back(call.substr(0, call.find(' ')));
    EXPECT_EQ((std::vector<std::string>{"matrix", "cxform", "fillColor", "triangles", "lineColor", "lineWidth",
                                        "lineStrip", "fillColor", "triangles"}),
              kinds);
    EXPECT_EQ("fillColor 0 255,0,0,255", calls[2]);
    EXPECT_EQ("lineColor 0,0,255,255", calls[4]);
    EXPECT_EQ("lineWidth 2", calls[5]);
    EXPECT_EQ("lineStrip 5", calls[6]);
    EXPECT_EQ("fillColor 0 0,255,0,255", calls[7]);

    // A stroke of one straight edge is a strip of its two ends; one of two edges is one
    // strip of three points.
    smart_ptr<ShapeCharacterDef> strokes = newShape();
    strokes->getLineStyles().push_back(lineStyle(1, 0, 0, 0));
    strokes->getPaths().push_back(polyline(0, 0, 1, {{0, 0}, {400, 0}}));
    strokes->getPaths().push_back(polyline(0, 0, 1, {{0, 100}, {400, 100}, {400, 300}}));
    EXPECT_EQ((std::vector<std::string>{"matrix 0,0", "cxform 1", "lineColor 0,0,0,255", "lineWidth 1",
                                        "lineStrip 2", "lineColor 0,0,0,255", "lineWidth 1", "lineStrip 3"}),
              draw(*strokes));
}

TEST_F(Tessellation, StyleIndicesTheArraysLackDrawNothing) {
    // No fill styles: one working shape still takes fill index 1 (a glyph), which draws
    // with the one fill the caller gives. Indices past the styles are no style.
    smart_ptr<ShapeCharacterDef> glyph = newShape();
    glyph->getPaths().push_back(rectangle(1, 0, 0, 0, 0, 200, 200));
    glyph->getPaths().push_back(rectangle(7, 0, 3, 0, 0, 400, 400));
    MeshSet set(*glyph, 1.0f);
    EXPECT_NEAR(100.0, fillArea(set, 0), 1e-4);
    EXPECT_EQ(0, set.getLayer(0).m_lineStrips.size());
    EXPECT_EQ(1, set.getLayer(0).m_meshes.size());

    array<FillStyle> oneFill;
    oneFill.push_back(solidFill(9, 9, 9));
    handler()->calls.clear();
    set.display(Matrix(), CxForm(), oneFill, array<LineStyle>());
    ASSERT_EQ(4, handler()->calls.size());
    EXPECT_EQ("fillColor 0 9,9,9,255", handler()->calls[2]);
    handler()->calls.clear();
    set.display(Matrix(), CxForm(), array<FillStyle>(), array<LineStyle>());
    EXPECT_EQ((std::vector<std::string>{"matrix 0,0", "cxform 1"}), handler()->calls);
}

TEST_F(Tessellation, SolidFillsGetAFringeOutsideOrInsideBitmapFillsNone) {
    setEdgeAntiAliasingEnabled(true);
    const float tolerance = 0.5f;
    // The same square with its fill on either side of its edges: the fringe lies outside
    // for the side the square's interior is on (fill style 1 here) and inside otherwise.
    for (const bool fillOnLeft : {false, true}) {
        SCOPED_TRACE(fillOnLeft ? "fill style 0" : "fill style 1");
        smart_ptr<ShapeCharacterDef> shape = newShape();
        shape->getFillStyles().push_back(solidFill(255, 0, 0));
        shape->getPaths().push_back(rectangle(fillOnLeft ? 1 : 0, fillOnLeft ? 0 : 1, 0, 0, 0, 2000, 2000));
        MeshSet set(*shape, tolerance);
        const Mesh* mesh = meshOf(set, 0, 0);
        ASSERT_TRUE(mesh);
        EXPECT_NEAR(10000.0, triangleArea(mesh->getTriangles(), mesh->getTriangleIndices()), 1e-3);
        const array<float>& fringe = mesh->getFringe();
        const EdgeAA& aa = mesh->getEdgeAA();
        ASSERT_EQ(fringe.size() / 2, aa.m_inner.size());
        ASSERT_EQ(2 * (4 + 1), aa.m_inner.size());
        EXPECT_EQ(3 * 2 * 4, mesh->getFringeIndices().size());
        EXPECT_TRUE(aa.m_axisAligned);
        for (int i = 0; i < aa.m_inner.size(); i += 2) {
            EXPECT_EQ(1, aa.m_inner[i]);
            EXPECT_EQ(0, aa.m_inner[i + 1]);
            const float* inner = &fringe[2 * i];
            const float* outer = &fringe[2 * i + 2];
            EXPECT_NEAR(1.8f * tolerance, distance(inner, outer), 1e-4);
            const bool outside = outer[0] < 0 || outer[0] > 100 || outer[1] < 0 || outer[1] > 100;
            EXPECT_EQ(!fillOnLeft, outside);
        }
    }

    // A bitmap fill: triangles, no fringe. A gradient gets one.
    smart_ptr<ShapeCharacterDef> bitmap = newShape();
    FillStyle fill;
    fill.m_type = FillStyle::BITMAP_CLIP;
    bitmap->getFillStyles().push_back(fill);
    fill.m_type = FillStyle::LINEAR_GRADIENT;
    bitmap->getFillStyles().push_back(fill);
    bitmap->getPaths().push_back(rectangle(0, 1, 0, 0, 0, 2000, 2000));
    bitmap->getPaths().push_back(rectangle(0, 2, 0, 4000, 0, 6000, 2000));
    MeshSet set(*bitmap, tolerance);
    ASSERT_TRUE(meshOf(set, 0, 0) && meshOf(set, 0, 1));
    EXPECT_GT(meshOf(set, 0, 0)->getTriangleIndices().size(), 0);
    EXPECT_EQ(0, meshOf(set, 0, 0)->getFringe().size());
    EXPECT_GT(meshOf(set, 0, 1)->getFringe().size(), 0);

    // A rotated outline is not axis-aligned, and the fringe reaches the back end with its
    // bytes.
    smart_ptr<ShapeCharacterDef> diamond = newShape();
    diamond->getFillStyles().push_back(solidFill(1, 2, 3));
    diamond->getPaths().push_back(polyline(0, 1, 0, {{1000, 0}, {2000, 1000}, {1000, 2000}, {0, 1000}, {1000, 0}}));
    draw(*diamond);
    EXPECT_FALSE(handler()->lastAxisAligned);
    EXPECT_EQ((std::vector<uint8_t>{1, 0, 1, 0, 1, 0, 1, 0, 1, 0}), handler()->lastEdgeAA);
    EXPECT_EQ(3 * 2 * 4, handler()->lastIndices.size());
}

TEST_F(Tessellation, OneMeshSetServesEachBandOfScales) {
    smart_ptr<ShapeCharacterDef> shape = newShape();
    shape->getFillStyles().push_back(solidFill(255, 0, 0));
    shape->getPaths().push_back(circle(1, 0, 0, 0, 2000));

    // t = 1 / scale: the first set has tolerance 0.75.
    draw(*shape, 1.0f);
    draw(*shape, 1.0f);
    ASSERT_EQ(1, shape->getMeshSetCount());
    EXPECT_FLOAT_EQ(0.75f, shape->getMeshSet(0)->getTolerance());
    // 4/3 larger on screen: t = 0.75 is not above 0.75, a finer set.
    draw(*shape, 4.0f / 3.0f);
    ASSERT_EQ(2, shape->getMeshSetCount());
    EXPECT_FLOAT_EQ(0.5625f, shape->getMeshSet(1)->getTolerance());
    // 2.25 times smaller: t = 2.25 = 3u, still the first set; smaller still, a coarser one.
    draw(*shape, 1.0f / 2.25f);
    EXPECT_EQ(2, shape->getMeshSetCount());
    draw(*shape, 1.0f / 2.3f);
    ASSERT_EQ(3, shape->getMeshSetCount());
    EXPECT_FLOAT_EQ(0.75f * 2.3f, shape->getMeshSet(0)->getTolerance());  // coarsest first
    // Back to the first scale, and the pixel scale counts like the matrix.
    draw(*shape, 1.0f);
    draw(*shape, 0.5f, 2.0f);
    EXPECT_EQ(3, shape->getMeshSetCount());

    // Nothing drawn and nothing built at a scale of 0, a pixel scale of 0 or without a
    // back end.
    shape->flushCache();
    EXPECT_TRUE(draw(*shape, 0.0f).empty());
    EXPECT_TRUE(draw(*shape, 1.0f, 0.0f).empty());
    EXPECT_EQ(0, shape->getMeshSetCount());
    MeshSet nan(*shape, NAN);
    MeshSet negative(*shape, -1.0f);
    EXPECT_EQ(0, nan.getLayerCount());
    EXPECT_EQ(0, negative.getLayerCount());

    // An instance without a parent draws at pixel scale 1.
    smart_ptr<Character> instance = shape->createCharacterInstance(nullptr, 3);
    ASSERT_TRUE(instance && instance->is(AS_GENERIC_CHARACTER));
    instance->setMatrix(Matrix(2, 0, 10, 0, 2, 20));
    handler()->calls.clear();
    instance->display();
    ASSERT_EQ(1, shape->getMeshSetCount());
    EXPECT_FLOAT_EQ(0.375f, shape->getMeshSet(0)->getTolerance());
    EXPECT_EQ("matrix 10,20", handler()->calls[0]);
}

TEST_F(Tessellation, BoundedWorkForHugeAndDegenerateInput) {
    // A curve whose halving gives no number (its control point is not finite, as a script
    // may draw it) is flattened to its anchor.
    smart_ptr<ShapeCharacterDef> curve = newShape();
    curve->getLineStyles().push_back(lineStyle(1, 0, 0, 0));
    Path path(0, 0, 0, 0, 1);
    path.m_edges.push_back(Edge(INFINITY, 1e6f, 2e6f, 0));
    path.m_edges.push_back(Edge(2e6f, 1e6f, 2e6f, 1e6f));
    curve->getPaths().push_back(path);
    MeshSet fine(*curve, 1.0f);
    ASSERT_EQ(1, fine.getLayer(0).m_lineStrips.size());
    EXPECT_EQ(2 * 3, fine.getLayer(0).m_lineStrips[0]->getCoordinates().size());

    // A point that is not a number stays out of the tesselator; the rest of the outline
    // is filled.
    smart_ptr<ShapeCharacterDef> nan = newShape();
    nan->getFillStyles().push_back(solidFill(1, 1, 1));
    nan->getPaths().push_back(polyline(1, 0, 0, {{0, 0}, {2000, 0}, {NAN, 500}, {2000, 2000}, {0, 2000}, {0, 0}}));
    MeshSet square(*nan, 1.0f);
    EXPECT_NEAR(10000.0, fillArea(square, 0), 1e-3);

    // A fill whose triangles would need more than 65,535 vertices (the tesselator allowed
    // that many points) stops there, logged once.
    TessellationLimits large;
    large.m_flattenedPoints = 1 << 20;
    large.m_runRecords = 1 << 20;
    large.m_crossings = 1 << 20;
    large.m_sweepPairs = 1LL << 40;
    ScopedLimits scoped(large);
    smart_ptr<ShapeCharacterDef> many = newShape();
    many->getFillStyles().push_back(solidFill(1, 1, 1));
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i <= 70000; ++i) {
        const double angle = 2 * M_PI * (i % 70000) / 70000;
        points.push_back({float(1e6 * std::cos(angle)), float(1e6 * std::sin(angle))});
    }
    many->getPaths().push_back(polyline(1, 0, 0, points));
    many->getPaths().push_back(rectangle(1, 0, 0, 3e6f, 0, 3.1e6f, 1e5f));
    m_host.clearLines();
    MeshSet capped(*many, 1.0f);
    const Mesh* mesh = meshOf(capped, 0, 0);
    ASSERT_TRUE(mesh);
    EXPECT_LE(mesh->getTriangles().size() / 2, Mesh::kMaxVertices);
    for (uint16_t index : mesh->getTriangleIndices()) ASSERT_LT(index, mesh->getTriangles().size() / 2);
    EXPECT_EQ(1, countLogged("a mesh reached 65535 vertices"));

    // Appended triangle lists and fringes keep their own vertices.
    Mesh appended;
    array<float> triangle;
    for (float v : {0.f, 0.f, 1.f, 0.f, 0.f, 1.f}) triangle.push_back(v);
    array<uint16_t> indices;
    for (uint16_t i : {0, 1, 2}) indices.push_back(i);
    ASSERT_TRUE(appended.setTriangles(triangle, indices));
    ASSERT_TRUE(appended.setTriangles(triangle, indices));
    EXPECT_EQ(3, appended.getTriangleIndices()[3]);
    EXPECT_EQ(5, appended.getTriangleIndices()[5]);
}

TEST_F(Tessellation, TheIntersectorGivesTheOverlapAsOneStrip) {
    // Two right triangles (twips) of 100 x 100 pixels that overlap in a triangle of
    // 50 x 50; the second is given the other way round.
    const Point a[3] = {Point(0, 0), Point(2000, 0), Point(0, 2000)};
    const Point b[3] = {Point(1000, 0), Point(1000, 2000), Point(3000, 0)};
    TriangleIntersector intersector;
    array<float> strip;
    intersector.process(a, b, strip);
    ASSERT_GE(strip.size(), 6);
    double area = 0;
    for (int i = 0; i + 5 < strip.size(); i += 2) {
        const float* p = &strip[i];
        area += std::fabs(double(p[2] - p[0]) * (p[5] - p[1]) - double(p[4] - p[0]) * (p[3] - p[1])) / 2;
    }
    EXPECT_NEAR(50.0 * 50.0 / 2, area, 1e-3);

    // Apart: nothing.
    const Point far[3] = {Point(5000, 5000), Point(6000, 5000), Point(5000, 6000)};
    intersector.process(a, far, strip);
    EXPECT_EQ(0, strip.size());
}
