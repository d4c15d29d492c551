#include "tests/support/FlashDemoMovie.h"

#include "tests/support/SwfShapeWriter.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/SwfWriter.h"

namespace testsupport {

namespace {

constexpr int kTwips = 20;

Rgba rgb(const uint8_t (&color)[3]) { return Rgba{color[0], color[1], color[2], 255}; }

// A filled rectangle of the pixel edges given.
Bytes rectangle(int id, int left, int top, int right, int bottom, const uint8_t (&color)[3]) {
    ShapeTag tag;
    tag.tagType = kTagDefineShape2;
    tag.bounds = {left * kTwips, right * kTwips, top * kTwips, bottom * kTwips};
    FillStyleRecord fill;
    fill.color = rgb(color);
    tag.fills = {fill};
    StyleChange start;
    start.moveTo = true;
    start.x = left * kTwips;
    start.y = top * kTwips;
    start.fill0 = -1;
    start.fill1 = 1;
    ShapeRecords records(1, 0);
    const int width = (right - left) * kTwips, height = (bottom - top) * kTwips;
    records.change(start).line(width, 0).line(0, height).line(-width, 0).line(0, -height);
    return shapeBody(id, tag, records);
}

Bytes place(int depth, int id, const char* name, int x = 0, int y = 0) {
    PlaceRecord record;
    record.depth = depth;
    record.characterId = id;
    if (name) record.name = name;
    if (x || y) {
        MatrixRecord matrix;
        matrix.translateX = x * kTwips;
        matrix.translateY = y * kTwips;
        record.matrix = matrix;
    }
    return placeObject2Body(record);
}

}  // namespace

constexpr uint8_t FlashDemoColors::kBackdrop[3];
constexpr uint8_t FlashDemoColors::kPanel[3];
constexpr uint8_t FlashDemoColors::kMarker[3];

std::vector<uint8_t> flashDemoMovie() {
    using L = FlashDemoLayout;
    SwfWriter movie;
    movie.setVersion(10);
    movie.setFrameRect(0, L::kWidth * kTwips, 0, L::kHeight * kTwips);
    movie.setFrameRate(30);
    movie.setFrameCount(1);
    movie.addTag(kTagFileAttributes, fileAttributesBody(0x08));
    movie.addTag(kTagSetBackgroundColor, backgroundColorBody(0, 0, 0));
    movie.addTag(kTagDefineShape2, rectangle(1, 0, 0, L::kWidth, L::kHeight, FlashDemoColors::kBackdrop));
    movie.addTag(kTagDefineShape2, rectangle(2, L::kPanelLeft, L::kPanelTop, L::kPanelRight, L::kPanelBottom,
                                             FlashDemoColors::kPanel));
    movie.addTag(kTagDefineShape2, rectangle(3, -L::kMarkerHalf, -L::kMarkerHalf, L::kMarkerHalf, L::kMarkerHalf,
                                             FlashDemoColors::kMarker));
    movie.addTag(kTagDefineSprite,
                 defineSpriteBody(4, 1, spriteTags({{kTagPlaceObject2, place(1, 3, nullptr)}, {kTagShowFrame, {}},
                                                    {kTagEnd, {}}})));
    movie.addTag(kTagPlaceObject2, place(1, 1, nullptr));
    movie.addTag(kTagPlaceObject2, place(2, 2, "panel"));
    movie.addTag(kTagPlaceObject2, place(3, 4, "marker", L::kMarkerX, L::kMarkerY));
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

}  // namespace testsupport
