/*
 * Builds a complete one-frame SWF movie in memory and returns its bytes. Small helpers turn
 * rectangles, placements and multi-frame clips into tag bodies, which are added in the order a
 * player reads them: characters first, then the script block with its class binding, then the
 * placements that make up the frame. The script block is assembled by hand and finds the clips by
 * their instance names, so names and frame lists there have to agree with the clips defined and
 * placed.
 */
#include "tests/support/FlashDemoMovie.h"

#include <string>
#include <utility>

#include "tests/support/AbcAssembler.h"
#include "tests/support/AbcWriter.h"
#include "tests/support/SwfShapeWriter.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/DocumentClass.h"

namespace testsupport {

namespace {

// SWF coordinates are in twips, 20 to a pixel: a width of 480 pixels is written as 9600.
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
    // A null name leaves the instance unnamed, and an offset of (0, 0) writes no matrix, so the
    // character sits at its parent's origin.
    if (name) record.name = name;
    if (x || y) {
        MatrixRecord matrix;
        matrix.translateX = x * kTwips;
        matrix.translateY = y * kTwips;
        record.matrix = matrix;
    }
    return placeObject2Body(record);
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
        // The first frame places its shape at depth 1 and later frames swap the character at that
        // depth, so one shape shows at a time.
        tags.push_back({kTagPlaceObject2, i == 0 ? place(1, frames[i].first, nullptr) : replace(1, frames[i].first)});
        // A label belongs to the frame being built, so it has to come before that frame's
        // ShowFrame.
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
    // The last name in the chain is the direct superclass: it serves as superName and as the base
    // value for newclass.
    const std::vector<int> chainNames = swftest::movieClipChain(writer);

    A constructor;
    // The superclass constructor runs, without arguments, before any clip is touched.
    constructor.getLocal(0).op(A::kPushScope).getLocal(0).op(A::kConstructSuper, {0});
    const int addFrameScript = writer.packageName("", "addFrameScript");
    for (const auto& clip : stops) {
        // A frame script's this is Main, which made it: it stops the clip by name.
        const int clipName = writer.packageName("", clip.first);
        A stop;
        stop.getLocal(0).op(A::kGetProperty, {clipName});
        stop.op(A::kCallPropVoid, {writer.packageName("", "stop"), 0}).op(A::kReturnVoid);
        // One stop method per clip serves all its listed frames; each newfunction below makes a
        // closure from it.
        const int stopMethod = writer.addMethod(AbcWriter::Method());
        writer.addBody(stop.body(stopMethod));
        constructor.getLocal(0).op(A::kGetProperty, {clipName});
        // addFrameScript takes pairs of a zero-based frame index and a function, hence twice the
        // list size as argument count. For "btnOk" with 0, 1 and 3 that is six arguments, on
        // frames 1, 2 and 4. pushbyte is signed, so an index can be at most 127.
        for (int frame : clip.second) constructor.byteOp(A::kPushByte, frame).op(A::kNewFunction, {stopMethod});
        constructor.op(A::kCallPropVoid, {addFrameScript, static_cast<int64_t>(clip.second.size() * 2)});
    }
    constructor.op(A::kReturnVoid);
    const int init = writer.addMethod(AbcWriter::Method());
    // The limits given here have to cover the longest frame list: "btnOk" puts seven values on the
    // stack, the clip and three pairs.
    writer.addBody(constructor.body(init, 10, 1, 2));

    A nothing;
    nothing.op(A::kReturnVoid);
    AbcWriter::Instance instance;
    instance.name = mainName;
    instance.superName = chainNames.back();
    instance.init = init;
    AbcWriter::Class statics;
    // A class needs a static initializer even with nothing to set up, so it gets a body that just
    // returns.
    statics.staticInit = writer.addMethod(AbcWriter::Method());
    writer.addBody(nothing.body(statics.staticInit));
    const int mainClass = writer.addClass(instance, statics);

    A entry;
    // The global object pushed here stays at the bottom of the stack until initproperty stores the
    // finished class on it.
    entry.getLocal(0).op(A::kPushScope).byteOp(A::kGetScopeObject, 0);
    // The base classes go on the scope stack because newclass captures the current scopes for the
    // new class; the same number is popped afterwards.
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

// The helpers take these arrays by reference, and before C++17 that needs a definition outside the
// class or linking fails.
constexpr uint8_t FlashDemoColors::kBackdrop[3];
constexpr uint8_t FlashDemoColors::kPanel[3];
constexpr uint8_t FlashDemoColors::kMarker[3];
constexpr uint8_t FlashDemoColors::kButton[3];
constexpr uint8_t FlashDemoColors::kButtonPressed[3];
constexpr uint8_t FlashDemoColors::kButtonReleased[3];
constexpr uint8_t FlashDemoColors::kLampOff[3];
constexpr uint8_t FlashDemoColors::kLampOn[3];

// Ids tie the tags together: shape 1 is the backdrop, 2 the panel, 3 the marker inside clip 4, 5
// to 7 the button states of clip 8, and 9 and 10 the lamp states of clip 11.
std::vector<uint8_t> flashDemoMovie() {
    using L = FlashDemoLayout;
    SwfWriter movie;
    movie.setVersion(10);
    movie.setFrameRect(0, L::kWidth * kTwips, 0, L::kHeight * kTwips);
    movie.setFrameRate(30);
    movie.setFrameCount(1);
    // From SWF 8 on, FileAttributes has to be the first tag.
    movie.addTag(kTagFileAttributes, fileAttributesBody(0x08));
    movie.addTag(kTagSetBackgroundColor, backgroundColorBody(0, 0, 0));
    movie.addTag(kTagDefineShape2, rectangle(1, 0, 0, L::kWidth, L::kHeight, FlashDemoColors::kBackdrop));
    movie.addTag(kTagDefineShape2, rectangle(2, L::kPanelLeft, L::kPanelTop, L::kPanelRight, L::kPanelBottom,
                                             FlashDemoColors::kPanel));
    // The edges run from -12 to 12 around the origin, so placed at (240, 160) the marker covers x
    // 228 to 252 and y 148 to 172.
    movie.addTag(kTagDefineShape2, rectangle(3, -L::kMarkerHalf, -L::kMarkerHalf, L::kMarkerHalf, L::kMarkerHalf,
                                             FlashDemoColors::kMarker));
    movie.addTag(kTagDefineSprite,
                 defineSpriteBody(4, 1, spriteTags({{kTagPlaceObject2, place(1, 3, nullptr)}, {kTagShowFrame, {}},
                                                    {kTagEnd, {}}})));
    using C = FlashDemoColors;
    movie.addTag(kTagDefineShape2, rectangle(5, 0, 0, L::kButtonWidth, L::kButtonHeight, C::kButton));
    movie.addTag(kTagDefineShape2, rectangle(6, 0, 0, L::kButtonWidth, L::kButtonHeight, C::kButtonPressed));
    movie.addTag(kTagDefineShape2, rectangle(7, 0, 0, L::kButtonWidth, L::kButtonHeight, C::kButtonReleased));
    // The fourth frame shows shape 5 again, so playing on from "released" ends on the normal
    // green.
    movie.addTag(kTagDefineSprite, framesSprite(8, {{5, ""}, {6, "pressed"}, {7, "released"}, {5, ""}}));
    movie.addTag(kTagDefineShape2, rectangle(9, 0, 0, L::kLampSide, L::kLampSide, C::kLampOff));
    movie.addTag(kTagDefineShape2, rectangle(10, 0, 0, L::kLampSide, L::kLampSide, C::kLampOn));
    movie.addTag(kTagDefineSprite, framesSprite(11, {{9, "off"}, {10, "on"}}));
    // Index 2, "released", is left out so that the button plays through it and stops at index 3.
    movie.addTag(kTagDoAbc, doAbcBody(1, "main", mainClassBlock({{"btnOk", {0, 1, 3}}, {"lamp", {0, 1}}})));
    // Character id 0 stands for the main timeline, which makes Main the document class.
    movie.addTag(kTagSymbolClass, symbolClassBody({{0, "Main"}}));
    movie.addTag(kTagPlaceObject2, place(1, 1, nullptr));
    // The panel's shape already holds its final edges, so it needs no offset; higher depths draw
    // over lower ones.
    movie.addTag(kTagPlaceObject2, place(2, 2, "panel"));
    movie.addTag(kTagPlaceObject2, place(3, 4, "marker", L::kMarkerX, L::kMarkerY));
    movie.addTag(kTagPlaceObject2, place(4, 8, "btnOk", L::kButtonX, L::kButtonY));
    movie.addTag(kTagPlaceObject2, place(5, 11, "lamp", L::kLampX, L::kLampY));
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

}  // namespace testsupport
