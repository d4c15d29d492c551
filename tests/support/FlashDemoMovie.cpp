#include "tests/support/FlashDemoMovie.h"

#include <string>
#include <utility>

#include "tests/support/AbcAssembler.h"
#include "tests/support/AbcWriter.h"
#include "tests/support/SwfFontWriter.h"
#include "tests/support/SwfShapeWriter.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTextWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/DocumentClass.h"

namespace testsupport {

namespace {

constexpr int kTwips = 20;

Rgba rgb(const uint8_t (&color)[3]) { return Rgba{color[0], color[1], color[2], 255}; }

// A filled rectangle of the pixel edges given.
Bytes rectangle(int id, int left, int top, int right, int bottom, const uint8_t (&color)[3]) {
    return rectangleShapeBody(id, left, top, right, bottom, rgb(color));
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

// The rounded shape: four curves through the middles of its box's sides, bent towards its
// corners, filled with the gradient and outlined.
Bytes gradientBlob(int id) {
    using L = FlashDemoLayout;
    using C = FlashDemoColors;
    const int left = L::kBlobLeft * kTwips, right = L::kBlobRight * kTwips;
    const int top = L::kBlobTop * kTwips, bottom = L::kBlobBottom * kTwips;
    const int midX = (left + right) / 2, midY = (top + bottom) / 2;
    ShapeTag tag;
    tag.tagType = kTagDefineShape2;
    tag.bounds = {left - 40, right + 40, top - 40, bottom + 40};
    FillStyleRecord gradient;
    gradient.type = 0x10;  // linear
    gradient.stops = {GradientStop{0, rgb(C::kGradientLeft)}, GradientStop{255, rgb(C::kGradientRight)}};
    // The gradient square (32768 twips wide) over the box's width, centred on it.
    gradient.matrix.hasScale = true;
    gradient.matrix.scaleX = gradient.matrix.scaleY = static_cast<int32_t>(65536.0 * (right - left) / 32768.0);
    gradient.matrix.translateX = midX;
    gradient.matrix.translateY = midY;
    tag.fills = {gradient};
    LineStyleRecord outline;
    outline.width = 2 * kTwips;
    outline.color = rgb(C::kOutline);
    tag.lines = {outline};
    StyleChange start;
    start.moveTo = true;
    start.x = right;
    start.y = midY;
    start.fill1 = 1;
    start.line = 1;
    ShapeRecords records(1, 1);
    records.change(start)
        .curve(0, bottom - midY, midX - right, 0)
        .curve(left - midX, 0, 0, midY - bottom)
        .curve(0, top - midY, midX - left, 0)
        .curve(right - midX, 0, 0, midY - top);
    return shapeBody(id, tag, records);
}

// The single straight line.
Bytes straightLine(int id) {
    using L = FlashDemoLayout;
    const int half = L::kLineWidth * kTwips / 2;
    ShapeTag tag;
    tag.tagType = kTagDefineShape2;
    tag.bounds = {L::kLineLeft * kTwips - half, L::kLineRight * kTwips + half, L::kLineY * kTwips - half,
                  L::kLineY * kTwips + half};
    LineStyleRecord line;
    line.width = static_cast<uint16_t>(L::kLineWidth * kTwips);
    line.color = rgb(FlashDemoColors::kLine);
    tag.lines = {line};
    StyleChange start;
    start.moveTo = true;
    start.x = L::kLineLeft * kTwips;
    start.y = L::kLineY * kTwips;
    start.line = 1;
    ShapeRecords records(0, 1);
    records.change(start).line((L::kLineRight - L::kLineLeft) * kTwips, 0);
    return shapeBody(id, tag, records);
}

// A 16 x 16 bitmap (ARGB) of four quarters of 8 x 8 pixels.
Bytes quarterBitmap(int id) {
    using C = FlashDemoColors;
    Bytes argb;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint8_t(&c)[3] = (x < 8) == (y < 8) ? C::kBitmapA : C::kBitmapB;
            argb.insert(argb.end(), {255, c[0], c[1], c[2]});
        }
    return losslessBody(id, 5, 16, 16, argb);
}

// A square showing the bitmap (a clipped bitmap fill) at four times its size.
Bytes bitmapSquare(int id, int bitmapId) {
    using L = FlashDemoLayout;
    const int left = L::kBitmapX * kTwips, top = L::kBitmapY * kTwips, side = L::kBitmapSide * kTwips;
    ShapeTag tag;
    tag.tagType = kTagDefineShape2;
    tag.bounds = {left, left + side, top, top + side};
    FillStyleRecord fill;
    fill.type = 0x41;
    fill.bitmapId = bitmapId;
    // Twips of the shape per bitmap pixel.
    fill.matrix.hasScale = true;
    fill.matrix.scaleX = fill.matrix.scaleY = (side / 16) << 16;
    fill.matrix.translateX = left;
    fill.matrix.translateY = top;
    tag.fills = {fill};
    StyleChange start;
    start.moveTo = true;
    start.x = left;
    start.y = top;
    start.fill1 = 1;
    ShapeRecords records(1, 0);
    records.change(start).line(side, 0).line(0, side).line(-side, 0).line(0, -side);
    return shapeBody(id, tag, records);
}

// A block font of the letters of "FLASH" on a grid of 100 units (4 x 7 cells, on the
// baseline), each 560 units wide.
Bytes blockFont(int id) {
    typedef std::vector<std::pair<int32_t, int32_t>> Contour;
    const auto cells = [](std::initializer_list<std::pair<int, int>> points) {
        Contour contour;
        for (const auto& p : points) contour.push_back({60 + p.first * 100, -700 + p.second * 100});
        return contour;
    };
    const std::vector<std::pair<uint16_t, std::vector<Contour>>> letters = {
        {'A', {cells({{0, 0}, {4, 0}, {4, 7}, {3, 7}, {3, 4}, {1, 4}, {1, 7}, {0, 7}}),
               cells({{1, 1}, {3, 1}, {3, 3}, {1, 3}})}},
        {'F', {cells({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {3, 3}, {3, 4}, {1, 4}, {1, 7}, {0, 7}})}},
        {'H', {cells({{0, 0}, {1, 0}, {1, 3}, {3, 3}, {3, 0}, {4, 0}, {4, 7}, {3, 7}, {3, 4}, {1, 4}, {1, 7}, {0, 7}})}},
        {'L', {cells({{0, 0}, {1, 0}, {1, 6}, {4, 6}, {4, 7}, {0, 7}})}},
        {'S', {cells({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {4, 3}, {4, 7}, {0, 7}, {0, 6}, {3, 6}, {3, 4}, {0, 4}})}},
    };
    FontRecord font;
    font.id = id;
    font.name = "DemoBlock";
    font.hasLayout = true;
    font.ascent = 800;
    font.descent = 200;
    for (const auto& letter : letters) {
        font.codes.push_back(letter.first);
        font.glyphs.push_back(glyphOutline(letter.second));
        font.advances.push_back(560);
    }
    return defineFont2Body(font);
}

Bytes textField(int id, int fontId) {
    using L = FlashDemoLayout;
    EditTextRecord text;
    text.id = id;
    text.xMin = 0;
    text.xMax = L::kTextWidth * kTwips;
    text.yMin = 0;
    text.yMax = L::kTextHeight * kTwips;
    text.readOnly = true;
    text.noSelect = true;
    text.useOutlines = true;
    text.hasFont = true;
    text.fontId = fontId;
    text.fontHeight = L::kTextSize * kTwips;
    text.hasTextColor = true;
    for (int i = 0; i < 3; ++i) text.color[i] = FlashDemoColors::kText[i];
    text.hasText = true;
    text.initialText = "FLASH";
    return defineEditTextBody(text);
}

// The character at the depth becomes another one (PlaceObject2 with move and id).
Bytes replace(int depth, int id) {
    PlaceRecord record;
    record.depth = depth;
    record.characterId = id;
    record.move = true;
    return placeObject2Body(record);
}

// A clip whose frames each show one of the shapes, some of them labelled ("" for none).
Bytes framesSprite(int id, const std::vector<std::pair<int, std::string>>& frames) {
    std::vector<std::pair<int, Bytes>> tags;
    for (size_t i = 0; i < frames.size(); ++i) {
        tags.push_back({kTagPlaceObject2, i == 0 ? place(1, frames[i].first, nullptr) : replace(1, frames[i].first)});
        if (!frames[i].second.empty()) tags.push_back({kTagFrameLabel, frameLabelBody(frames[i].second)});
        tags.push_back({kTagShowFrame, {}});
    }
    tags.push_back({kTagEnd, {}});
    return defineSpriteBody(id, static_cast<int>(frames.size()), spriteTags(tags));
}

// The document class Main, a MovieClip: once its first frame placed the clips, its
// constructor gives them frame scripts that stop them at the frames listed.
Bytes mainClassBlock(const std::vector<std::pair<std::string, std::vector<int>>>& stops) {
    typedef AbcAssembler A;
    AbcWriter writer;
    const int mainName = writer.packageName("", "Main");
    const std::vector<int> chainNames = swftest::movieClipChain(writer);

    A constructor;
    constructor.getLocal(0).op(A::kPushScope).getLocal(0).op(A::kConstructSuper, {0});
    const int addFrameScript = writer.packageName("", "addFrameScript");
    for (const auto& clip : stops) {
        // A frame script's this is Main, which made it: it stops the clip by name.
        const int clipName = writer.packageName("", clip.first);
        A stop;
        stop.getLocal(0).op(A::kGetProperty, {clipName});
        stop.op(A::kCallPropVoid, {writer.packageName("", "stop"), 0}).op(A::kReturnVoid);
        const int stopMethod = writer.addMethod(AbcWriter::Method());
        writer.addBody(stop.body(stopMethod));
        constructor.getLocal(0).op(A::kGetProperty, {clipName});
        for (int frame : clip.second) constructor.byteOp(A::kPushByte, frame).op(A::kNewFunction, {stopMethod});
        constructor.op(A::kCallPropVoid, {addFrameScript, static_cast<int64_t>(clip.second.size() * 2)});
    }
    constructor.op(A::kReturnVoid);
    const int init = writer.addMethod(AbcWriter::Method());
    writer.addBody(constructor.body(init, 10, 1, 2));

    A nothing;
    nothing.op(A::kReturnVoid);
    AbcWriter::Instance instance;
    instance.name = mainName;
    instance.superName = chainNames.back();
    instance.init = init;
    AbcWriter::Class statics;
    statics.staticInit = writer.addMethod(AbcWriter::Method());
    writer.addBody(nothing.body(statics.staticInit));
    const int mainClass = writer.addClass(instance, statics);

    A entry;
    entry.getLocal(0).op(A::kPushScope).byteOp(A::kGetScopeObject, 0);
    for (int name : chainNames) entry.op(A::kGetLex, {name}).op(A::kPushScope);
    entry.op(A::kGetLex, {chainNames.back()}).op(A::kNewClass, {mainClass});
    for (size_t i = 0; i < chainNames.size(); ++i) entry.op(A::kPopScope);
    entry.op(A::kInitProperty, {mainName}).op(A::kReturnVoid);
    AbcWriter::Script script;
    script.init = writer.addMethod(AbcWriter::Method());
    script.traits = {AbcWriter::classTrait(mainName, 1, mainClass)};
    writer.addBody(entry.body(script.init, 4, 1, 10));
    writer.addScript(script);
    return writer.bytes();
}

}  // namespace

constexpr uint8_t FlashDemoColors::kBackdrop[3];
constexpr uint8_t FlashDemoColors::kPanel[3];
constexpr uint8_t FlashDemoColors::kMarker[3];
constexpr uint8_t FlashDemoColors::kButton[3];
constexpr uint8_t FlashDemoColors::kButtonPressed[3];
constexpr uint8_t FlashDemoColors::kButtonReleased[3];
constexpr uint8_t FlashDemoColors::kLampOff[3];
constexpr uint8_t FlashDemoColors::kLampOn[3];
constexpr uint8_t FlashDemoColors::kGradientLeft[3];
constexpr uint8_t FlashDemoColors::kGradientRight[3];
constexpr uint8_t FlashDemoColors::kOutline[3];
constexpr uint8_t FlashDemoColors::kLine[3];
constexpr uint8_t FlashDemoColors::kText[3];
constexpr uint8_t FlashDemoColors::kBitmapA[3];
constexpr uint8_t FlashDemoColors::kBitmapB[3];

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
    using C = FlashDemoColors;
    movie.addTag(kTagDefineShape2, rectangle(5, 0, 0, L::kButtonWidth, L::kButtonHeight, C::kButton));
    movie.addTag(kTagDefineShape2, rectangle(6, 0, 0, L::kButtonWidth, L::kButtonHeight, C::kButtonPressed));
    movie.addTag(kTagDefineShape2, rectangle(7, 0, 0, L::kButtonWidth, L::kButtonHeight, C::kButtonReleased));
    movie.addTag(kTagDefineSprite, framesSprite(8, {{5, ""}, {6, "pressed"}, {7, "released"}, {5, ""}}));
    movie.addTag(kTagDefineShape2, rectangle(9, 0, 0, L::kLampSide, L::kLampSide, C::kLampOff));
    movie.addTag(kTagDefineShape2, rectangle(10, 0, 0, L::kLampSide, L::kLampSide, C::kLampOn));
    movie.addTag(kTagDefineSprite, framesSprite(11, {{9, "off"}, {10, "on"}}));
    movie.addTag(kTagDefineShape2, gradientBlob(12));
    movie.addTag(kTagDefineShape2, straightLine(13));
    movie.addTag(kTagDefineBitsLossless2, quarterBitmap(14));
    movie.addTag(kTagDefineShape2, bitmapSquare(15, 14));
    movie.addTag(kTagDefineFont2, blockFont(16));
    movie.addTag(kTagDefineEditText, textField(17, 16));
    movie.addTag(kTagDoAbc, doAbcBody(1, "main", mainClassBlock({{"btnOk", {0, 1, 3}}, {"lamp", {0, 1}}})));
    movie.addTag(kTagSymbolClass, symbolClassBody({{0, "Main"}}));
    movie.addTag(kTagPlaceObject2, place(1, 1, nullptr));
    movie.addTag(kTagPlaceObject2, place(2, 2, "panel"));
    movie.addTag(kTagPlaceObject2, place(3, 4, "marker", L::kMarkerX, L::kMarkerY));
    movie.addTag(kTagPlaceObject2, place(4, 8, "btnOk", L::kButtonX, L::kButtonY));
    movie.addTag(kTagPlaceObject2, place(5, 11, "lamp", L::kLampX, L::kLampY));
    movie.addTag(kTagPlaceObject2, place(6, 12, "gradient"));
    movie.addTag(kTagPlaceObject2, place(7, 13, "line"));
    movie.addTag(kTagPlaceObject2, place(8, 15, "picture"));
    movie.addTag(kTagPlaceObject2, place(9, 17, "label", L::kTextX, L::kTextY));
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

}  // namespace testsupport
