// Shapes that ask for far more work than a frame allows, built small by the hostile writer
// under smaller tessellation limits: what one tessellation makes stays within the limits
// and the set says so once; runs join as they always did with work that grows with their
// number; style groups cost their own meshes; morph instances at many ratios are
// tessellated once.

#include <cmath>
#include <string>
#include <vector>

#include "swf/core/CxForm.h"
#include "swf/render/Morph2CharacterDef.h"
#include "swf/render/SegmentMerge.h"
#include "tests/support/SwfHostileWriter.h"
#include "tests/swf/core/CountingAllocator.h"
#include "tests/swf/render/ShapeFixture.h"

using namespace swf;
using namespace swftest;
using namespace testsupport;

namespace {

constexpr int kDefineShape3 = 32;

class HostileShape : public ShapeFixture {
protected:
    // Draws the shape under a uniform scale; the one mesh set that made.
    const MeshSet* draw(const ShapeCharacterDef& shape, float scale) {
        shape.display(Matrix(scale, 0, 0, 0, scale, 0), CxForm(), 1.0f, shape.getFillStyles(), shape.getLineStyles());
        return shape.getMeshSetCount() == 1 ? shape.getMeshSet(0) : nullptr;
    }
};

// The runs of one style as the tessellator gathers them, in twips.
Segment run(std::vector<std::pair<float, float>> points, bool side = true) {
    Segment segment;
    segment.m_side = side;
    for (const auto& point : points) segment.m_points.push_back(Point(point.first, point.second));
    return segment;
}

// The joining as it was first written: every run compared with every other.
bool meetOld(const Point& a, const Point& b) {
    return std::fabs(a.m_x - b.m_x) < 1e-4f && std::fabs(a.m_y - b.m_y) < 1e-4f;
}

array<Point> joinedOld(const array<Point>& from, int count, bool reversed, const array<Point>& to) {
    array<Point> result;
    for (int i = 0; i < count; ++i) result.push_back(from[reversed ? from.size() - 1 - i : i]);
    for (const Point& point : to) result.push_back(point);
    return result;
}

void mergeOld(array<Segment>& segments) {
    for (int s = segments.size() - 1; s >= 0; --s) {
        const array<Point> source = segments[s].m_points;
        const int n = source.size();
        bool merged = false;
        for (int t = 0; t < segments.size() && !merged && n > 0; ++t) {
            array<Point>& target = segments[t].m_points;
            if (t == s || target.size() == 0) continue;
            merged = true;
            if (meetOld(target[0], source[n - 1])) {
                target = joinedOld(source, n - 1, false, target);
            } else if (meetOld(target.back(), source[n - 1])) {
                for (int i = n - 2; i >= 0; --i) target.push_back(source[i]);
            } else if (meetOld(target.back(), source[0])) {
                target.resize(target.size() - 1);
                for (const Point& point : source) target.push_back(point);
            } else if (meetOld(target[0], source[0])) {
                target = joinedOld(source, n - 1, true, target);
            } else {
                merged = false;
            }
        }
        if (merged) segments.remove(s);
    }
}

std::string describe(const array<Segment>& segments) {
    std::string text;
    for (const Segment& segment : segments) {
        text += segment.m_side ? "+" : "-";
        for (const Point& point : segment.m_points)
            text += "(" + std::to_string(point.m_x) + "," + std::to_string(point.m_y) + ")";
        text += "\n";
    }
    return text;
}

}  // namespace

TEST_F(HostileShape, ATessellationStaysWithinItsLimits) {
    TessellationLimits limits;
    limits.m_flattenedPoints = 4096;
    limits.m_runRecords = 1024;
    limits.m_crossings = 1024;
    limits.m_sweepPairs = 1 << 18;
    ScopedLimits scoped(limits);
    setEdgeAntiAliasingEnabled(true);
    // Points of the line strips, triangle lists and fringes the limits allow: the
    // flattened points once as strips, and for each record of the fill's one run at most
    // a few triangle corners and two fringe vertices.
    const int allowed = limits.m_flattenedPoints + 8 * limits.m_runRecords;

    struct Case {
        const char* name;
        Bytes body;
        float scale;
    };
    const Case cases[] = {
        // 20 curves 60,000 twips deep seen 16,000 times larger: 2^15 points a curve.
        {"deep curves", deepCurvesShape(1, 20), 16000.0f},
        // Every edge crosses most others: some 10,000 crossings.
        {"star", starShape(1, 201), 1.0f},
        {"scribble", scribbleShape(1, 3000), 1.0f},
        // Runs whose ends meet nothing go on into one contour of 4,000 points.
        {"one-edge runs", manyRunsShape(1, 2000), 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        smart_ptr<ShapeCharacterDef> shape = readShape(c.body, kDefineShape3);
        m_host.clearLines();
        const MeshSet* set = draw(*shape, c.scale);
        ASSERT_TRUE(set);
        EXPECT_TRUE(set->isSimplified());
        EXPECT_LE(set->getVertexCount(), allowed);
        // Drawn with fewer points, not left out.
        EXPECT_GT(fillArea(*set, 0), 1000.0);
        EXPECT_EQ(1, countLogged("it is drawn with fewer points"));
        EXPECT_EQ(0, countLogged("a mesh reached"));
    }

    // A shape within the limits is drawn as it asks, and says nothing.
    smart_ptr<ShapeCharacterDef> star = readShape(starShape(1, 11), kDefineShape3);
    m_host.clearLines();
    const MeshSet* plain = draw(*star, 1.0f);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->isSimplified());
    EXPECT_EQ(0, countLogged("fewer points"));
}

TEST_F(HostileShape, RunsJoinAsBeforeWithWorkThatGrowsWithTheirNumber) {
    // Runs between points of a small grid (so that many ends meet, some only within a
    // ten-thousandth of a twip), in both directions: the joining is the one every run
    // compared with every other gave.
    uint32_t seed = 7;
    const auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(range));
    };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        array<Segment> segments;
        const int runs = 2 + next(30);
        for (int i = 0; i < runs; ++i) {
            std::vector<std::pair<float, float>> points;
            const int count = 2 + next(3);
            for (int k = 0; k < count; ++k) {
                const float wobble = next(4) == 0 ? 5e-5f : 0.0f;
                points.push_back({float(next(4)) * 100 + wobble, float(next(4)) * 100});
            }
            segments.push_back(run(points, next(2) == 0));
        }
        array<Segment> expected = segments;
        mergeOld(expected);
        mergeSegments(segments);
        EXPECT_EQ(describe(expected), describe(segments));
    }

    // A rectangle's four sides given in any order close into one outline.
    array<Segment> sides;
    sides.push_back(run({{0, 0}, {2000, 0}}));
    sides.push_back(run({{2000, 1000}, {0, 1000}}));
    sides.push_back(run({{2000, 0}, {2000, 1000}}));
    sides.push_back(run({{0, 1000}, {0, 0}}));
    mergeSegments(sides);
    ASSERT_EQ(1, sides.size());
    const array<Point>& outline = sides[0].m_points;
    ASSERT_EQ(5, outline.size());
    EXPECT_TRUE(outline[0].m_x == outline[4].m_x && outline[0].m_y == outline[4].m_y);

    // 20,000 runs that chain end to end, and 20,000 that all start at one point: every
    // end is looked at a few times, not once per other run.
    for (const bool fan : {false, true}) {
        SCOPED_TRACE(fan ? "fan" : "chain");
        array<Segment> many;
        const int count = 20000;
        for (int i = 0; i < count; ++i) {
            if (fan)
                many.push_back(run({{0, 0}, {float(i + 1), 50}}));
            else
                many.push_back(run({{float(i), 0}, {float(i + 1), 0}}));
        }
        const int looked = mergeSegments(many);
        EXPECT_LE(looked, 16 * count);
        EXPECT_EQ(fan ? count / 2 : 1, many.size());
    }
}

TEST_F(HostileShape, StyleGroupsCostTheirOwnMeshes) {
    // 3,000 new-styles records, each with one fill and a square in it: one mesh a layer,
    // and the bytes of a few meshes each, not of every style before them.
    smart_ptr<ShapeCharacterDef> shape = readShape(manyGroupsShape(1, 3000), kDefineShape3);
    CountingAllocator counting;
    const MeshSet* set = draw(*shape, 1.0f);
    ASSERT_TRUE(set);
    int meshes = 0;
    for (int l = 0; l < set->getLayerCount(); ++l) {
        const MeshSet::layer& layer = set->getLayer(l);
        meshes += layer.m_meshes.size();
        if (layer.m_meshes.size() == 1) EXPECT_EQ(l, layer.m_meshes[0]->getStyle());
    }
    EXPECT_EQ(3000, meshes);
    EXPECT_LT(counting.peakBytes(), 8 << 20);
    // Each group's fill draws with its own style, in order.
    int fills = 0;
    for (const std::string& call : handler()->calls) fills += call.rfind("fillColor", 0) == 0;
    EXPECT_EQ(3000, fills);
}

TEST_F(HostileShape, MorphInstancesAtManyRatiosAreTessellatedOnce) {
    MorphTag tag;
    tag.startBounds = TwipsRect{0, 2000, 0, 2000};
    tag.endBounds = tag.startBounds;
    MorphFillStyleRecord gradient;
    gradient.type = 0x10;
    gradient.startStops = {GradientStop{0, Rgba{255, 0, 0, 255}}, GradientStop{255, Rgba{0, 0, 255, 255}}};
    gradient.endStops = gradient.startStops;
    tag.fills.push_back(gradient);
    const auto square = [](int32_t side) {
        ShapeRecords records(1, 0);
        StyleChange begin;
        begin.moveTo = true;
        begin.fill0 = 1;
        records.change(begin).line(side, 0).line(0, side).curve(-side / 2, side / 2, -side / 2, -side / 2);
        records.line(0, -side);
        return records;
    };
    MemoryFile file(morphShapeBody(1, tag, square(1000), square(2000)));
    Stream in(file.get(), false);
    in.readU16();
    smart_ptr<Morph2CharacterDef> morph = new Morph2CharacterDef(player());
    morph->read(&in, tag.tagType, true, nullptr);

    // Two frames of 40 instances, each at its own ratio: the second frame draws what the
    // first made, without tessellating, without a new gradient and without allocating.
    std::vector<smart_ptr<Character>> instances;
    for (int i = 0; i < 40; ++i) {
        instances.push_back(morph->createCharacterInstance(nullptr, i + 1));
        instances.back()->setRatio(i / 40.0f);
    }
    for (const smart_ptr<Character>& instance : instances) morph->display(instance.get_ptr());
    EXPECT_EQ(40, morph->getMeshCache().getRatioCount());
    handler()->calls.clear();
    {
        CountingAllocator counting;
        for (const smart_ptr<Character>& instance : instances) morph->display(instance.get_ptr());
        EXPECT_EQ(0, counting.allocations());
    }
    for (const std::string& call : handler()->calls) EXPECT_EQ(std::string::npos, call.find("createBitmap"));
    EXPECT_EQ(40, morph->getMeshCache().getRatioCount());

    // Ratios past what the cache keeps are drawn all the same; the cache stays at its size.
    smart_ptr<Character> instance = morph->createCharacterInstance(nullptr, 99);
    for (int i = 0; i < MorphMeshCache::kMaxRatios + 20; ++i) {
        instance->setRatio(0.5f + i / 4096.0f);
        morph->display(instance.get_ptr());
    }
    EXPECT_EQ(MorphMeshCache::kMaxRatios, morph->getMeshCache().getRatioCount());
    EXPECT_LE(morph->getMeshCache().getVertexCount(), MorphMeshCache::kMaxVertices);
    EXPECT_TRUE(morph->getMeshSet());
}
