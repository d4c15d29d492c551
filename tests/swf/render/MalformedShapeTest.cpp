// Shape and morph tags that no authoring tool writes, read through the tag loaders of a
// movie and drawn at three scales: style indices past the arrays, end shapes shorter than
// their start, records cut off, coordinates at the ends of their fields, and noise.

#include <random>

#include "swf/core/CxForm.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/render/Morph2CharacterDef.h"
#include "tests/support/SwfWriter.h"
#include "tests/swf/render/ShapeFixture.h"

using namespace swf;
using namespace swftest;
using namespace testsupport;

namespace {

class MalformedShape : public ShapeFixture {
protected:
    // Loads a movie of the tags (ids from 1 in order) and draws every definition at three
    // scales; the number of definitions that were made.
    int loadAndDraw(const std::vector<std::pair<int, Bytes>>& tags) {
        SwfWriter movie;
        for (const auto& tag : tags) movie.addTag(tag.first, tag.second);
        movie.addEnd();
        smart_ptr<MovieDefImpl> def = load(movie.fws());
        EXPECT_TRUE(def);
        if (!def) return 0;
        int made = 0;
        for (int id = 1; id <= int(tags.size()); ++id) {
            CharacterDef* shape = def->getCharacterDef(id);
            if (!shape) continue;
            ++made;
            smart_ptr<Character> instance = shape->createCharacterInstance(nullptr, id);
            for (const float scale : {0.001f, 1.0f, 1000.0f}) {
                instance->setMatrix(Matrix(scale, 0, 0, 0, scale, 0));
                instance->setRatio(scale > 1 ? 1.0f : 0.5f);
                instance->display();
                instance->hitTest(1, 1, true);
            }
        }
        return made;
    }
};

ShapeTag twoFills(int tagType = 22) {
    ShapeTag tag;
    tag.tagType = tagType;
    FillStyleRecord fill;
    tag.fills = {fill, fill};
    tag.lines = {LineStyleRecord()};
    return tag;
}

}  // namespace

TEST_F(MalformedShape, EveryOddRecordReadsAndDrawsWithinBounds) {
    setEdgeAntiAliasingEnabled(true);
    std::vector<std::pair<int, Bytes>> tags;

    // Style indices far past the arrays (8-bit fields), on both sides and for the line.
    ShapeRecords pastStyles(8, 8);
    pastStyles.styles(200, 255, 90).line(400, 0).line(0, 400).line(-400, 0).line(0, -400);
    pastStyles.styles(2, 3, 1).line(100, 100).line(-100, 0);
    tags.push_back({kTagDefineShape2, shapeBody(1, twoFills(), pastStyles)});

    // Coordinates at the ends of their fields: moves of 31 bits, edges of 17.
    ShapeRecords huge(2, 1);
    huge.moveTo(-(1 << 30), -(1 << 30)).styles(1, 2, 1);
    for (int i = 0; i < 8; ++i) huge.line(65535, -65536).curve(-65536, 65535, 65535, 65535);
    huge.moveTo((1 << 30) - 1, (1 << 30) - 1).styles(2, 1, 1).line(-65536, 0).curve(0, -65536, 65535, 0);
    tags.push_back({kTagDefineShape3, shapeBody(2, twoFills(32), huge)});

    // A morph whose end shape has no edges, and one whose record stops after the start
    // edges (the end shape is read from nothing).
    MorphTag morph;
    morph.startBounds = {0, 2000, 0, 2000};
    morph.endBounds = {0, 4000, 0, 4000};
    morph.fills = {MorphFillStyleRecord()};
    morph.lines = {MorphLineStyleRecord()};
    ShapeRecords start(1, 1);
    start.styles(1, -1, 1).line(2000, 0).line(0, 2000).line(-2000, 0).curve(-1000, -1000, 0, -1000);
    tags.push_back({kTagDefineMorphShape, morphShapeBody(3, morph, start, ShapeRecords(0, 0))});
    Bytes cut = morphShapeBody(4, morph, start, ShapeRecords(0, 0));
    cut.resize(cut.size() - 1);
    tags.push_back({kTagDefineMorphShape, cut});

    // A new-styles record inside a morph's start shape: more styles than the end shape
    // has.
    ShapeRecords grown(1, 1);
    StyleChange more;
    more.newStyles = true;
    more.fills = {FillStyleRecord(), FillStyleRecord(), FillStyleRecord()};
    grown.styles(1, -1, -1).line(100, 0).change(more).styles(3, 2, -1).line(0, 100).line(-100, -100);
    tags.push_back({kTagDefineMorphShape2, morphShapeBody(5, MorphTag{84, {0, 100, 0, 100}, {0, 100, 0, 100}, 0,
                                                                     {MorphFillStyleRecord()}, {}, false},
                                                          grown, start)});

    // A shape tag cut inside its fill styles.
    Bytes shortShape = shapeBody(6, twoFills(), pastStyles);
    shortShape.resize(9);
    tags.push_back({kTagDefineShape2, shortShape});

    // Noise after valid ids.
    std::mt19937 random(37);
    for (const int code : {kTagDefineShape, kTagDefineShape4, kTagDefineMorphShape, kTagDefineMorphShape2}) {
        Bytes noise = {uint8_t(tags.size() + 1), 0};
        for (int i = 0; i < 600; ++i) noise.push_back(uint8_t(random()));
        tags.push_back({code, noise});
    }

    EXPECT_EQ(int(tags.size()), loadAndDraw(tags));
}
