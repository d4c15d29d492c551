// Gradients: sampling between the stops, the linear and radial bitmaps made from them
// (as the recording back end keeps their pixels), how the gradient matrix maps a shape's
// pixels onto them, and interpolated styles.

#include "swf/core/MovieDefImpl.h"
#include "tests/swf/render/ShapeFixture.h"

using namespace swf;
using namespace swftest;
using namespace testsupport;

namespace {

class Gradient : public ShapeFixture {};

FillStyle gradient(int type, std::vector<std::pair<int, Color>> stops) {
    FillStyle fill;
    fill.m_type = type;
    for (const auto& stop : stops) {
        gradientRecord record;
        record.m_ratio = static_cast<uint8_t>(stop.first);
        record.m_color = stop.second;
        fill.m_gradients.push_back(record);
    }
    return fill;
}

std::vector<int> rgba(const Color& c) { return {c.m_r, c.m_g, c.m_b, c.m_a}; }

std::vector<int> pixel(const RecordedBitmap& bitmap, int x, int y) {
    const int pitch = 4 * bitmap.getWidth();
    const uint8_t* p = &bitmap.pixels()[size_t(y) * pitch + 4 * x];
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace

TEST_F(Gradient, SamplingBetweenTheStops) {
    const Color red(255, 0, 0, 255);
    const Color blue(0, 0, 255, 255);
    const Color green(0, 255, 0, 0);
    const FillStyle fill = gradient(FillStyle::LINEAR_GRADIENT, {{64, red}, {128, blue}, {128, green}, {192, red}});
    struct Case {
        int ratio;
        std::vector<int> color;
    };
    for (const Case& c : {Case{0, {255, 0, 0, 255}},      // below the first stop
                          Case{64, {255, 0, 0, 255}},     // at it
                          Case{96, {128, 0, 128, 255}},   // half way
                          Case{128, {0, 0, 255, 255}},    // two stops at one ratio: the earlier
                          Case{160, {128, 128, 0, 128}},  // from the later one on
                          Case{255, {255, 0, 0, 255}}}) { // above the last
        EXPECT_EQ(c.color, rgba(fill.sampleGradient(c.ratio))) << c.ratio;
    }
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), rgba(FillStyle().sampleGradient(10)));
}

TEST_F(Gradient, LinearAndRadialBitmaps) {
    // Read from a shape tag: the bitmap is made at once and kept by the movie.
    ShapeTag tag;
    tag.tagType = 32;
    FillStyleRecord linear;
    linear.type = 0x10;
    linear.stops = {GradientStop{0, Rgba{0, 0, 0, 255}}, GradientStop{255, Rgba{255, 255, 255, 255}}};
    // The gradient square (-16384..16384) over 0..100 pixels (scale 2000 / 32768).
    linear.matrix.hasScale = true;
    linear.matrix.scaleX = linear.matrix.scaleY = 4000;
    linear.matrix.translateX = 1000;
    linear.matrix.translateY = 1000;
    FillStyleRecord radial = linear;
    radial.type = 0x12;
    radial.stops = {GradientStop{0, Rgba{255, 0, 0, 255}}, GradientStop{255, Rgba{0, 0, 255, 128}}};
    tag.fills = {linear, radial};
    ShapeRecords records(2, 0);
    records.styles(1, -1, -1).line(100, 0);
    smart_ptr<MovieDefImpl> movie = new MovieDefImpl(player(), 0, 0, "gradients.swf");
    handler()->calls.clear();
    smart_ptr<ShapeCharacterDef> shape = readShape(shapeBody(1, tag, records), 32, movie.get_ptr());
    EXPECT_EQ((std::vector<std::string>{"createBitmap 3 256x8 GradientLinear", "createBitmap 3 64x64 GradientRadial"}),
              handler()->calls);

    const FillStyle& line = shape->getFillStyles()[0];
    const auto* linearBitmap = dynamic_cast<const RecordedBitmap*>(line.m_gradientBitmap.get_ptr());
    ASSERT_TRUE(linearBitmap);
    for (const int x : {0, 100, 255}) {
        EXPECT_EQ((std::vector<int>{x, x, x, 255}), pixel(*linearBitmap, x, 0)) << x;
        EXPECT_EQ((std::vector<int>{x, x, x, 255}), pixel(*linearBitmap, x, 7)) << x;
    }
    // The shape's left edge, centre and right edge land on texels 0, 128 and 256.
    for (const auto& point : std::vector<std::pair<float, float>>{{0, 0}, {50, 128}, {100, 256}}) {
        Point texel;
        line.m_gradientMatrix.transform(&texel, Point(point.first, 30));
        EXPECT_NEAR(point.second, texel.m_x, 1e-3) << point.first;
    }

    const FillStyle& round = shape->getFillStyles()[1];
    const auto* radialBitmap = dynamic_cast<const RecordedBitmap*>(round.m_gradientBitmap.get_ptr());
    ASSERT_TRUE(radialBitmap);
    // The corners lie beyond the radius: the last stop.
    EXPECT_EQ((std::vector<int>{0, 0, 255, 128}), pixel(*radialBitmap, 0, 0));
    EXPECT_EQ((std::vector<int>{0, 0, 255, 128}), pixel(*radialBitmap, 63, 63));
    // Next to the centre (31.5, 31.5): distance 0.5 / 31.5 on both axes gives ratio 5.
    EXPECT_EQ(rgba(round.sampleGradient(5)), pixel(*radialBitmap, 31, 31));
    EXPECT_EQ(rgba(round.sampleGradient(5)), pixel(*radialBitmap, 32, 32));
    EXPECT_NE(rgba(round.sampleGradient(4)), pixel(*radialBitmap, 32, 32));
    // Half way along the row through the centre: ratio floor(16.5 / 31.5 * 255.5) = 133.
    EXPECT_EQ(rgba(round.sampleGradient(133)), pixel(*radialBitmap, 48, 31));
    Point centre;
    round.m_gradientMatrix.transform(&centre, Point(50, 50));
    EXPECT_NEAR(32, centre.m_x, 1e-4);
    EXPECT_NEAR(32, centre.m_y, 1e-4);

    // Applying draws the bitmap repeated through the gradient matrix.
    handler()->calls.clear();
    round.apply(0, 1.0f);
    EXPECT_EQ((std::vector<std::string>{"bitmap 0 64x64 1"}), handler()->calls);

    // A movie that makes no bitmaps gets a 1 x 1 stand-in.
    smart_ptr<MovieDefImpl> noBitmaps = new MovieDefImpl(player(), MovieDefImpl::DO_NOT_LOAD_BITMAPS, 0, "n.swf");
    handler()->calls.clear();
    shape = readShape(shapeBody(1, tag, records), 32, noBitmaps.get_ptr());
    EXPECT_EQ(1, shape->getFillStyles()[0].m_gradientBitmap->getWidth());
}

TEST_F(Gradient, InterpolatedStylesMakeTheirBitmapAnew) {
    FillStyle a = gradient(FillStyle::RADIAL_GRADIENT, {{0, Color(0, 0, 0, 255)}, {100, Color(200, 0, 0, 255)}});
    FillStyle b = gradient(FillStyle::RADIAL_GRADIENT, {{50, Color(100, 0, 0, 255)}, {201, Color(0, 0, 0, 255)}});
    a.m_gradientMatrix = Matrix(1, 0, 0, 0, 1, 0);
    b.m_gradientMatrix = Matrix(3, 0, 10, 0, 3, 0);
    FillStyle between = a;
    between.m_gradientBitmap = FillStyle().createGradientBitmap();
    between.setLerp(a, b, 0.5f);
    EXPECT_EQ(FillStyle::RADIAL_GRADIENT, between.m_type);
    EXPECT_EQ(25, between.m_gradients[0].m_ratio);
    EXPECT_EQ(151, between.m_gradients[1].m_ratio);  // 150.5 + 0.5
    EXPECT_EQ(50, between.m_gradients[0].m_color.m_r);
    EXPECT_FLOAT_EQ(2, between.m_gradientMatrix.m00);
    EXPECT_FLOAT_EQ(5, between.m_gradientMatrix.m02);
    EXPECT_EQ(nullptr, between.m_gradientBitmap.get_ptr());
    handler()->calls.clear();
    between.apply(0, 1.0f);
    EXPECT_EQ((std::vector<std::string>{"createBitmap 3 64x64 GradientRadial", "bitmap 0 64x64 1"}),
              handler()->calls);
    EXPECT_NE(nullptr, between.m_gradientBitmap.get_ptr());
}
