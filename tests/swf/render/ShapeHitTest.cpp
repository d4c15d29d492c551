// Shapes as display objects: the point test of a definition's paths, the size and hit
// test of a placed shape in a movie, and a duplicated drawing clip.

#include "swf/core/Canvas.h"
#include "swf/core/GenericCharacter.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/SpriteInstance.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/swf/RuntimeFixture.h"
#include "tests/swf/render/ShapeFixture.h"

using namespace swf;
using namespace swftest;
using namespace testsupport;

namespace {

class ShapeHit : public ShapeFixture {};

class ShapeInMovie : public RuntimeFixture {};

// A shape of its paths, with a bound set apart from them.
smart_ptr<ShapeCharacterDef> shapeOf(Player* player, std::vector<Path> paths, const Rect& bound) {
    smart_ptr<ShapeCharacterDef> shape = new ShapeCharacterDef(player);
    shape->getFillStyles().push_back(solidFill(1, 2, 3));
    for (const Path& path : paths) shape->getPaths().push_back(path);
    shape->setBound(bound);
    return shape;
}

}  // namespace

TEST_F(ShapeHit, PointsInsideThePaths) {
    // The region between a chord (0,0)-(100,0) and a curve bulging up to y = -50 pixels.
    Path lens(0, 0, 1, 0, 0);
    lens.m_edges.push_back(Edge(1000, -2000, 2000, 0));
    lens.m_edges.push_back(Edge(0, 0, 0, 0));
    // A square with a square hole in one path: the hole is walked the other way and
    // joined to the outline by an edge there and back.
    Path framed = polyline(1, 0, 0, {{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}, {0, 0}, {500, 500}, {500, 1500},
                                     {1500, 1500}, {1500, 500}, {500, 500}, {0, 0}});
    const Rect wide(-200, 200, -200, 200);
    struct Case {
        const char* what;
        std::vector<Path> paths;
        Rect bound;
        float x, y;
        bool hit;
    };
    const std::vector<Case> cases = {
        {"under the curve's apex", {lens}, wide, 50, -40, true},
        {"above the apex", {lens}, wide, 50, -55, false},
        {"beside the curve near its end", {lens}, wide, 4, -20, false},
        {"below the chord", {lens}, wide, 50, 10, false},
        {"in the outline", {framed}, wide, 10, 10, true},
        {"in the hole", {framed}, wide, 50, 50, false},
        // Each path counts on its own: a hole given as a path of its own is still a hit.
        {"in a hole of its own", {rectangle(1, 0, 0, 0, 0, 2000, 2000), rectangle(1, 0, 0, 500, 500, 1500, 1500)},
         wide, 50, 50, true},
        {"outside the stored bound", {framed}, Rect(0, 5, 0, 5), 10, 10, false},
        {"a path without fill style 0 is tested", {rectangle(0, 1, 0, 0, 0, 2000, 2000)}, wide, 10, 10, true},
        {"fill style -1 never hits", {rectangle(-1, 1, 0, 0, 0, 2000, 2000)}, wide, 10, 10, false},
    };
    for (const Case& c : cases) {
        smart_ptr<ShapeCharacterDef> shape = shapeOf(player(), c.paths, c.bound);
        EXPECT_EQ(c.hit, shape->pointTestLocal(c.x, c.y)) << c.what;
    }
}

TEST_F(ShapeInMovie, APlacedShapeHasItsSizeAndHitTest) {
    // A 100 x 50 pixel rectangle placed as "box" at twice its size, 10 pixels in.
    SwfWriter movie;
    movie.setVersion(8);
    ShapeTag tag;
    tag.tagType = 22;
    tag.bounds = {0, 2000, 0, 1000};
    FillStyleRecord fill;
    fill.color = Rgba{255, 0, 0, 255};
    tag.fills = {fill};
    ShapeRecords records(1, 0);
    records.styles(-1, 1, -1).line(2000, 0).line(0, 1000).line(-2000, 0).line(0, -1000);
    movie.addTag(kTagDefineShape2, shapeBody(1, tag, records));
    PlaceRecord place;
    place.depth = 1;
    place.characterId = 1;
    place.name = "box";
    MatrixRecord matrix;
    matrix.hasScale = true;
    matrix.scaleX = matrix.scaleY = 2 << 16;
    matrix.translateX = 200;
    place.matrix = matrix;
    movie.addTag(kTagPlaceObject2, placeObject2Body(place));
    As2Assembler block;
    for (const char* property : {"box._width", "box._height", "box._x"}) {
        block.push({property}).op(ACTION_GET_VARIABLE).trace();
    }
    block.end();
    movie.addTag(kTagDoAction, block.bytes());
    movie.addShowFrame();
    movie.addEnd();
    ASSERT_TRUE(loadRoot(movie.fws()));
    m_root->advance(0.0f, false);
    EXPECT_EQ((std::vector<std::string>{"200", "100", "10"}), takeTraces());

    auto* clip = static_cast<SpriteInstance*>(rootMovie());
    Character* box = clip->getDisplayList().getCharacterByName(String("box"));
    ASSERT_TRUE(box && box->is(AS_GENERIC_CHARACTER));
    EXPECT_EQ(box, box->getTopmostMouseEntity(150, 50));  // in the parent's pixels
    EXPECT_TRUE(box->hitTest(15, 95, true));
    EXPECT_FALSE(box->hitTest(5, 50, true));
    EXPECT_FALSE(box->hitTest(150, 101, true));
}

TEST_F(ShapeInMovie, ADuplicatedDrawingHasTheSamePathsAndItsOwnCache) {
    SwfWriter movie;
    movie.setVersion(8);
    movie.addTag(kTagDefineSprite, defineSpriteBody(2, 1, spriteTags({{kTagShowFrame, {}}, {kTagEnd, {}}})));
    PlaceRecord place;
    place.depth = 1;
    place.characterId = 2;
    place.name = "painter";
    movie.addTag(kTagPlaceObject2, placeObject2Body(place));
    movie.addShowFrame();
    movie.addEnd();
    ASSERT_TRUE(loadRoot(movie.fws()));
    m_root->advance(0.0f, false);
    auto* root = static_cast<SpriteInstance*>(rootMovie());
    auto* painter = static_cast<SpriteInstance*>(root->getDisplayList().getCharacterByName(String("painter")));
    ASSERT_TRUE(painter);

    Canvas* drawing = painter->getCanvas();
    ASSERT_TRUE(drawing);
    drawing->beginFill(Color(0, 0, 255, 255));
    drawing->lineTo(400, 0);
    drawing->lineTo(400, 400);
    drawing->lineTo(0, 400);
    drawing->endFill();
    drawing->setLineStyle(2, Color(0, 0, 0, 255));
    drawing->moveTo(40, 40);
    drawing->lineTo(80, 80);
    drawing->display(Matrix(), CxForm(), 1.0f, drawing->getFillStyles(), drawing->getLineStyles());
    ASSERT_EQ(1, drawing->getMeshSetCount());

    Character* clone = painter->cloneDisplayObject(String("copy"), 16390);
    ASSERT_TRUE(clone && clone->is(AS_SPRITE));
    Canvas* copy = static_cast<SpriteInstance*>(clone)->getCanvas();
    ASSERT_TRUE(copy && copy != drawing);
    EXPECT_EQ(0, copy->getMeshSetCount());
    EXPECT_EQ(1, drawing->getMeshSetCount());
    ASSERT_EQ(drawing->getPaths().size(), copy->getPaths().size());
    for (int i = 0; i < drawing->getPaths().size(); ++i) {
        const Path& a = drawing->getPaths()[i];
        const Path& b = copy->getPaths()[i];
        EXPECT_EQ(a.m_fill0, b.m_fill0);
        EXPECT_EQ(a.m_line, b.m_line);
        EXPECT_EQ(a.m_ax, b.m_ax);
        ASSERT_EQ(a.m_edges.size(), b.m_edges.size());
        for (int e = 0; e < a.m_edges.size(); ++e) EXPECT_EQ(a.m_edges[e].m_ay, b.m_edges[e].m_ay);
    }
    EXPECT_EQ(drawing->getFillStyles().size(), copy->getFillStyles().size());
    EXPECT_EQ(2, copy->getLineStyles()[0].m_width);
    Rect bound;
    copy->getBound(&bound);
    EXPECT_EQ(20, bound.m_x_max);
    // The drawing state came along: the copy goes on from the same pen and styles.
    EXPECT_EQ(80, copy->getPenX());
    EXPECT_EQ(drawing->getCurrentLine(), copy->getCurrentLine());
    EXPECT_EQ(drawing->getCurrentPath(), copy->getCurrentPath());
    copy->lineTo(120, 80);
    EXPECT_EQ(drawing->getPaths().back().m_edges.size() + 1, copy->getPaths().back().m_edges.size());
}
