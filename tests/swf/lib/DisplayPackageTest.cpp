// The package flash.display: what scripts can make of its classes, the Stage's members
// and alignment, and the DisplayObject natives over a drawn child.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/Canvas.h"
#include "swf/core/Color.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASEvent.h"
#include "swf/lib/ASPoint.h"
#include "swf/lib/ASStage.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/vm/ASClass.h"
#include "tests/support/swf/PlayerFixture.h"

using namespace swf;
using swftest::callMethod;
using swftest::get;
using swftest::set;
using swftest::text;

namespace {

// Gives each test an AS3 player and a 480 x 320 root movie. Stages made by a test are not handed
// that root, yet their sizes, scale mode and alignment follow it.
class DisplayPackage : public swftest::PlayerFixture {
protected:
    void SetUp() override {
        // The base fixture goes first because the lines below already need player().
        swftest::PlayerFixture::SetUp();
        player()->setAS3(true);
        m_root = new Root(player());
        m_root->setMovieSize(480, 320);
    }
    void TearDown() override {
        // The root was built on the player, so its reference is dropped before the base fixture
        // tears down.
        m_root = nullptr;
        swftest::PlayerFixture::TearDown();
    }

    smart_ptr<ASObject> make(const char* name) {
        // Goes through the engine by package and class name, as a script's construction would. A
        // class that makes no instance gives null, which WhatScriptsCanMake relies on.
        return player()->getAS3Engine().createObject(String("flash.display"), String(name));
    }

    // A clip whose drawing covers the rectangle (pixels), at the given position.
    smart_ptr<SpriteInstance> drawn(float x, float y, float width, float height) {
        // The canvas takes twentieths of a pixel while the matrix takes pixels, so only the
        // corners are multiplied by 20: a width of 100 is drawn to 2000. The drawing starts at the
        // clip's own origin and the matrix alone places it, with the translation in the third and
        // sixth arguments.
        smart_ptr<SpriteInstance> clip = new SpriteInstance(player(), nullptr, nullptr, -1);
        Canvas* canvas = clip->getCanvas();
        canvas->beginFill(Color(255, 0, 0, 255));
        canvas->moveTo(0, 0);
        canvas->lineTo(width * 20, 0);
        canvas->lineTo(width * 20, height * 20);
        canvas->lineTo(0, height * 20);
        canvas->endFill();
        clip->setMatrix(Matrix(1, 0, x, 0, 1, y));
        return clip;
    }

    smart_ptr<ASPoint> point(float x, float y) {
        // The coordinates are written straight into the fields, so no constructor arguments are
        // involved. The returned smart pointer takes its own reference before the local one lets
        // go, which keeps the point alive.
        smart_ptr<ASObject> made = player()->getAS3Engine().createObject(String("flash.geom"), String("Point"));
        auto* p = static_cast<ASPoint*>(made.get_ptr());
        p->m_x = x;
        p->m_y = y;
        return p;
    }

    smart_ptr<Root> m_root;
};

ASValue value(ASObject* object) { return ASValue(object); }

// x, y, width, height of a Rectangle, or x, y of a Point.
std::vector<double> numbers(const ASValue& geometry) {
    std::vector<double> values;
    ASObject* object = geometry.toObject();
    // A value that is no object gives an empty list, so a comparison with expected numbers fails
    // instead of dereferencing null.
    if (!object) return values;
    const bool rectangle = object->is(AS_RECTANGLE);
    for (const char* name : {"x", "y", "width", "height"}) {
        // A Point has no width or height, so reading stops after x and y: (105, 45) gives two
        // numbers, a Rectangle four.
        if (!rectangle && values.size() == 2) break;
        values.push_back(get(object, name).toNumber());
    }
    return values;
}

}  // namespace

TEST_F(DisplayPackage, WhatScriptsCanMake) {
    for (const char* abstract : {"DisplayObject", "DisplayObjectContainer", "FrameLabel"}) {
        SCOPED_TRACE(abstract);
        // These classes exist as types for others to build on or hold, but constructing one by
        // name must yield null.
        EXPECT_EQ(nullptr, make(abstract));
    }
    for (const char* clipClass : {"Sprite", "MovieClip"}) {
        SCOPED_TRACE(clipClass);
        smart_ptr<ASObject> made = make(clipClass);
        ASSERT_TRUE(made && made->is(AS_SPRITE));
        auto* clip = static_cast<SpriteInstance*>(made.get_ptr());
        // A clip made by name has no movie definition behind it, yet it must still report one
        // frame, no parent and id 0.
        EXPECT_EQ(1, clip->getFrameCount());
        EXPECT_EQ(nullptr, clip->getParent());
        EXPECT_EQ(0, clip->getId());
    }
    smart_ptr<ASObject> stage = make("Stage");
    ASSERT_TRUE(stage && stage->is(AS_STAGE) && stage->is(AS_DISPLAY_OBJECT_CONTAINER));
    EXPECT_EQ("stage", text(get(stage, "name")));

    // MovieClip has the container's natives and its own, Sprite only the first.
    ASClass* movieClip = player()->getAS3Engine().findClass(String("flash.display"), String("MovieClip"), true);
    ASClass* sprite = player()->getAS3Engine().findClass(String("flash.display"), String("Sprite"), true);
    // The first two names must be found on both classes. The third tells them apart: for
    // "addFrameScript" the expected value for Sprite turns false.
    for (const char* method : {"addChild", "hitTestPoint", "addFrameScript"}) {
        SCOPED_TRACE(method);
        EXPECT_TRUE(movieClip->findBuiltinMethod(String(method), nullptr));
        EXPECT_EQ(std::string(method) != "addFrameScript", sprite->findBuiltinMethod(String(method), nullptr));
    }

    // StageAlign holds the letters; it is no function.
    ASClass* align = player()->getAS3Engine().findClass(String("flash.display"), String("StageAlign"), true);
    // An assertion rather than an expectation, since the lines below dereference the class.
    ASSERT_NE(nullptr, align);
    // The constants are read from the class object itself; no instance is made.
    EXPECT_EQ("TL", text(get(align, "TOP_LEFT")));
    EXPECT_EQ("B", text(get(align, "BOTTOM")));
    EXPECT_EQ(nullptr, align->getConstructor());
    EXPECT_TRUE(sprite->findBuiltinMethod(String("getBounds"), nullptr));
}

// setRoot does more than store a pointer: it renames the movie, parents it at depth 1, replaces
// its matrix and sends "added". The movie therefore starts with a different name and matrix, so
// that each change shows.
TEST_F(DisplayPackage, TheStageHoldsTheRootMovie) {
    smart_ptr<ASObject> made = make("Stage");
    auto* stage = static_cast<ASStage*>(made.get_ptr());
    smart_ptr<SpriteInstance> movie = new SpriteInstance(player(), nullptr, nullptr, -1);
    movie->setMatrix(Matrix(2, 0, 5, 0, 2, 5));
    movie->setName(String("main"));
    // A static local can be used by the listener without a capture. Its initializer runs only once
    // per process, so the assignment below resets the count when the test is repeated.
    static int s_added = 0;
    s_added = 0;
    movie->addEventListener(String("added"), swftest::native([](const FunctionCall&) { ++s_added; }, player()).toFunction(),
                            false, 0, false);

    stage->setRoot(movie.get_ptr());
    EXPECT_EQ("root1", text(get(movie, "name")));
    EXPECT_EQ(stage, movie->getParent());
    EXPECT_EQ(1, movie->getDepth());
    EXPECT_EQ(movie.get_ptr(), stage->getDisplayList().getCharacterAtDepth(1));
    // Compares addresses, not contents: the scale of 2 and the offset of 5 must give way to the
    // shared identity matrix itself, not to an equal copy.
    EXPECT_EQ(&Matrix::identity, &movie->getMatrix());
    EXPECT_EQ(1, s_added);
}

TEST_F(DisplayPackage, StageSizeScaleModeAndAlign) {
    smart_ptr<ASObject> stage = make("Stage");
    // Without scaling the stage size is the viewport's, cut to whole pixels: 320.7 reads as 320,
    // not 321.
    m_root->setDisplayViewport(0, 0, 480, 320.7f, SCALE_NOSCALE);
    EXPECT_EQ(480.0, get(stage, "stageWidth").toNumber());
    EXPECT_EQ(320.0, get(stage, "stageHeight").toNumber());
    m_root->setDisplayViewport(0, 0, 960, 641, SCALE_NOSCALE);
    EXPECT_EQ(960.0, get(stage, "stageWidth").toNumber());
    EXPECT_EQ(641.0, get(stage, "stageHeight").toNumber());
    // The movie's size, whatever the viewport.
    EXPECT_EQ(480.0, get(stage, "width").toNumber());
    EXPECT_EQ(320.0, get(stage, "height").toNumber());

    // Indexed by the number of the scale mode, so the order must match the enum's values. Modes 0
    // and 3 read back as the same string.
    const char* const modes[] = {"EXACT_FIT", "NO_BORDER", "SHOW_ALL", "EXACT_FIT"};
    for (int mode = 0; mode < 4; ++mode) {
        m_root->setDisplayBounds(0, 0, 960, 641, static_cast<ScaleMode>(mode));
        EXPECT_EQ(modes[mode], text(get(stage, "scaleMode")));
        // Only the unscaled mode exposes the viewport's 960; the others report the movie's own
        // width of 480.
        EXPECT_EQ(mode == SCALE_NOSCALE ? 960.0 : 480.0, get(stage, "stageWidth").toNumber());
    }

    // Each letter adds a bit: L 0x10, R 0x20, T 0x02, B 0x01, so "BR" is 0x20 + 0x01 = 0x21.
    // Opposite letters do not add up: L wins over R and B over T, whatever their order. Lower case
    // does not count, and unknown letters are skipped, so "xBx" equals "B".
    const struct {
        const char* align;
        int mode;
    } aligns[] = {
        {"", 0},     {"R", 0x20},  {"BR", 0x21}, {"LR", 0x10}, {"TL", 0x12},
        {"LT", 0x12}, {"BT", 0x01}, {"tl", 0},    {"xBx", 0x01},
    };
    for (const auto& row : aligns) {
        SCOPED_TRACE(row.align);
        // Each row is checked twice, through the parser directly and through the stage's property,
        // which has to pass the result on to the root.
        EXPECT_EQ(row.mode, ASStageAlign::getAlignMode(String(row.align)));
        set(stage, "align", ASValue(row.align));
        EXPECT_EQ(row.mode, m_root->getAlignMode());
    }
    set(stage, "align", ASValue("T"));
    set(stage, "align", ASValue(5));  // no string: centred
    // "T" has just set a nonzero mode, so a 0 here shows that the number reset the alignment and
    // was not merely ignored.
    EXPECT_EQ(0, m_root->getAlignMode());
}

TEST_F(DisplayPackage, HitTestsOverDrawnChildren) {
    smart_ptr<SpriteInstance> parent = new SpriteInstance(player(), nullptr, nullptr, -1);
    // The offset keeps stage coordinates apart from the parent's, so a native that mixes them up
    // misses.
    parent->setMatrix(Matrix(1, 0, 300, 0, 1, 200));
    // Covers 10..110 x 10..60 in the parent.
    smart_ptr<SpriteInstance> a = drawn(10, 10, 100, 50);
    smart_ptr<SpriteInstance> b = drawn(110, 60, 20, 20);  // touches a's corner
    // Starts at x = 111, one pixel beyond a's right edge at 110, and ends at y = 5, above a's top
    // at 10.
    smart_ptr<SpriteInstance> c = drawn(111, 0, 20, 5);
    // Has no drawing and so no area; it must hit nothing, whether it is the caller or the
    // argument.
    smart_ptr<SpriteInstance> empty = new SpriteInstance(player(), nullptr, nullptr, -1);
    for (SpriteInstance* child : {a.get_ptr(), b.get_ptr(), c.get_ptr(), empty.get_ptr()}) parent->addChild(child);

    // The two rectangles share only the point (110, 60), so edges count as part of the area.
    EXPECT_TRUE(callMethod(a, "hitTestObject", {value(b)}).toBool());
    EXPECT_FALSE(callMethod(a, "hitTestObject", {value(c)}).toBool());
    EXPECT_FALSE(callMethod(empty, "hitTestObject", {value(a)}).toBool());
    EXPECT_FALSE(callMethod(a, "hitTestObject", {value(empty)}).toBool());
    // An argument that is no display object answers false, not undefined.
    EXPECT_FALSE(callMethod(a, "hitTestObject", {ASValue(1)}).toBool());

    // Stage coordinates, unconverted: a covers 310..410 x 210..260.
    EXPECT_TRUE(callMethod(a, "hitTestPoint", {ASValue(310), ASValue(260)}).toBool());
    // One pixel left of a's edge at 310. The y of 260 lies on the bottom edge and still counts in
    // the check before.
    EXPECT_FALSE(callMethod(a, "hitTestPoint", {ASValue(309), ASValue(260)}).toBool());
    // Missing coordinates are undefined (NaN), not the caller's values below the call.
    const ASValue hitTestPoint = swftest::get(a.get_ptr(), "hitTestPoint");
    // Calls with no argument and with x alone. The values left by the caller are 260 and 310, the
    // coordinates that just hit a, so a native reading past its argument count could wrongly
    // answer true.
    for (const std::vector<ASValue>& args : {std::vector<ASValue>{}, std::vector<ASValue>{ASValue(310)}})
        EXPECT_FALSE(swftest::callOverCallersValues(player(), hitTestPoint.toFunction(), a.get_ptr(),
                                                    {ASValue(260), ASValue(310)}, args)
                         .toBool())
            << args.size();
    // Hiding the clip separates the two forms of the third argument: with false the hidden clip is
    // still hit at (350, 220), with true it is not.
    a->setVisible(false);
    EXPECT_TRUE(callMethod(a, "hitTestPoint", {ASValue(350), ASValue(220), ASValue(false)}).toBool());
    EXPECT_FALSE(callMethod(a, "hitTestPoint", {ASValue(350), ASValue(220), ASValue(true)}).toBool());
}

TEST_F(DisplayPackage, BoundsAndPointsInPixels) {
    smart_ptr<SpriteInstance> grandparent = new SpriteInstance(player(), nullptr, nullptr, -1);
    // Two nested offsets, so that each target space gives different numbers for the same child.
    grandparent->setMatrix(Matrix(1, 0, 1000, 0, 1, 1000));
    smart_ptr<SpriteInstance> parent = new SpriteInstance(player(), nullptr, nullptr, -1);
    parent->setMatrix(Matrix(1, 0, 300, 0, 1, 200));
    grandparent->addChild(parent.get_ptr());
    smart_ptr<SpriteInstance> child = drawn(10, 10, 100, 50);
    parent->addChild(child.get_ptr());
    // Shares no ancestor with the child, so bounds go out to the stage and back through this
    // clip's matrix: x = 10 + 300 + 1000 - 40 = 1270 and y = 10 + 200 + 1000 - 30 = 1180.
    smart_ptr<SpriteInstance> stranger = drawn(40, 30, 5, 5);

    const std::vector<double> placed{10, 10, 100, 50};
    EXPECT_EQ(placed, numbers(callMethod(child, "getBounds", {value(parent)})));
    // The parent's offset is added: 10 + 300 = 310 and 10 + 200 = 210.
    EXPECT_EQ((std::vector<double>{310, 210, 100, 50}), numbers(callMethod(child, "getBounds", {value(grandparent)})));
    // Of an object elsewhere: through the stage.
    EXPECT_EQ((std::vector<double>{1270, 1180, 100, 50}), numbers(callMethod(child, "getBounds", {value(stranger)})));
    child->setMatrix(Matrix(2, 0, 10, 0, 2, 10));
    // Without an argument the bounds are in the child's own space, where its scale and position do
    // not show. Measured in the parent below, the size doubles to 200 x 100.
    EXPECT_EQ((std::vector<double>{0, 0, 100, 50}), numbers(callMethod(child, "getBounds")));
    EXPECT_EQ((std::vector<double>{10, 10, 200, 100}), numbers(callMethod(child, "getBounds", {value(parent)})));

    smart_ptr<SpriteInstance> empty = new SpriteInstance(player(), nullptr, nullptr, -1);
    empty->setMatrix(Matrix(1, 0, 7, 0, 1, 7));
    parent->addChild(empty.get_ptr());
    // No drawing means an all-zero rectangle; the clip's position of (7, 7) must not leak into it.
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0}), numbers(callMethod(empty, "getBounds", {value(parent)})));
    // A target that is no display object gives undefined, not an empty rectangle.
    EXPECT_TRUE(callMethod(child, "getBounds", {ASValue(3)}).isUndefined());

    // Points: the argument stays as it was.
    smart_ptr<SpriteInstance> clip = new SpriteInstance(player(), nullptr, nullptr, -1);
    clip->setMatrix(Matrix(1, 0, 100, 0, 1, 40));
    smart_ptr<ASPoint> local = point(5, 5);
    // The clip has no parent, so its own matrix is the whole way to the stage: 5 + 100 = 105 and 5
    // + 40 = 45.
    EXPECT_EQ((std::vector<double>{105, 45}), numbers(callMethod(clip, "localToGlobal", {value(local.get_ptr())})));
    EXPECT_EQ((std::vector<double>{5, 5}), numbers(ASValue(local.get_ptr())));
    smart_ptr<ASPoint> global = point(105, 45);
    EXPECT_EQ((std::vector<double>{5, 5}), numbers(callMethod(clip, "globalToLocal", {value(global.get_ptr())})));
    // A display object that is no clip (its drawing) maps through its world matrix too.
    smart_ptr<SpriteInstance> painter = drawn(0, 0, 1, 1);
    // Drawing on a clip puts the canvas into its display list as a child, and that child serves
    // here as a display object that is not a sprite.
    smart_ptr<Character> drawing = painter->getDisplayList().getCharacter(0);
    clip->addChild(drawing.get_ptr());
    // The native is fetched from the clip but run with the drawing as its object. The drawing now
    // sits in the clip, so (105, 45) comes back as (5, 5).
    const ASValue mapped =
        swftest::callFunction(swftest::get(clip, "globalToLocal"), drawing.get_ptr(), {value(global.get_ptr())});
    EXPECT_EQ((std::vector<double>{5, 5}), numbers(mapped));
    // Exactly one argument is accepted, and it must be a Point: an extra argument or a clip in its
    // place gives undefined.
    EXPECT_TRUE(callMethod(clip, "localToGlobal", {value(local.get_ptr()), ASValue(1)}).isUndefined());
    EXPECT_TRUE(callMethod(clip, "localToGlobal", {value(clip)}).isUndefined());
}
