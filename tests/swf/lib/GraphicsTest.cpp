// The Graphics object of a movie clip: made once, its drawing placed above the clip's
// children; colours, alphas, widths and coordinates as the canvas receives them; the
// rectangle by opposite corners; bounds that follow every change.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "swf/core/Canvas.h"
#include "swf/core/GenericCharacter.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASGraphics.h"
#include "swf/runtime/SpriteInstance.h"
#include "tests/support/swf/MovieFixture.h"
#include "tests/support/swf/ScriptCalls.h"

using namespace swf;
using swftest::callMethod;
using swftest::get;

namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

class Graphics : public swftest::MovieFixture {
protected:
    void SetUp() override {
        MovieFixture::SetUp();
        player()->setAS3(true);
        m_clip = new SpriteInstance(player(), nullptr, nullptr, -1);
        // Reading the property is what makes the Graphics, so in the tests that use m_clip the
        // drawing object already exists.
        m_graphics = static_cast<ASGraphics*>(get(m_clip, "graphics").toObject());
        ASSERT_NE(nullptr, m_graphics);
    }
    void TearDown() override {
        // Both references are given up before the base TearDown, so the fixture no longer holds
        // objects made with the player when its own cleanup runs.
        m_graphics = nullptr;
        m_clip = nullptr;
        MovieFixture::TearDown();
    }

    // Calls go through the script method by name, so the conversion and counting of arguments is
    // tested along with the canvas. The result is dropped.
    void draw(const char* method, const std::vector<ASValue>& args = {}) { callMethod(m_graphics, method, args); }
    Canvas* canvas() { return m_graphics->getCanvas(); }
    // The bound comes back in pixels, while the canvas keeps its coordinates in twips, 20 to a
    // pixel. Keep the two apart when comparing numbers.
    Rect clipBound() {
        Rect bound;
        m_clip->getBound(&bound);
        return bound;
    }
    static std::string text(const Color& color) {
        return std::to_string(color.m_r) + "," + std::to_string(color.m_g) + "," + std::to_string(color.m_b) + "," +
               std::to_string(color.m_a);
    }

    smart_ptr<SpriteInstance> m_clip;
    smart_ptr<ASGraphics> m_graphics;
};

TEST_F(Graphics, TheClipMakesOneGraphicsWhoseDrawingIsItsTopChild) {
    // A new clip is needed, because reading graphics in SetUp has already given m_clip its
    // drawing.
    smart_ptr<SpriteInstance> fresh = new SpriteInstance(player(), nullptr, nullptr, -1);
    fresh->addChild(new SpriteInstance(player(), nullptr, nullptr, -1));
    EXPECT_EQ(1, get(fresh, "numChildren").toNumber());
    ASObject* first = get(fresh, "graphics").toObject();
    ASSERT_TRUE(first && first->is(AS_GRAPHICS));
    EXPECT_EQ(first, get(fresh, "graphics").toObject());
    // The first read added one child and the second none. The drawing counts in numChildren and
    // takes index 1, above the child that was there before.
    EXPECT_EQ(2, get(fresh, "numChildren").toNumber());
    GenericCharacter* shape = static_cast<ASGraphics*>(first)->getShape();
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(fresh.get_ptr(), shape->getParent());
    EXPECT_EQ(shape, fresh->getDisplayList().getCharacter(1));
    // The canvas is the definition of the child on the display list, so what is drawn into it
    // shows without a further copy.
    EXPECT_EQ(static_cast<ASGraphics*>(first)->getCanvas(), shape->getCharacterDef());

    // The methods are the object's own, and they do nothing to another this.
    ASValue beginFill;
    ASSERT_TRUE(first->getMember(StringI("beginFill"), &beginFill));
    // beginFill runs with the clip as its this. Had it reached the Graphics it was taken from, a
    // fill style would have been added there.
    swftest::runFunction(player(), beginFill.toFunction(), fresh.get_ptr(), {ASValue(0xff)});
    EXPECT_EQ(0, static_cast<ASGraphics*>(first)->getCanvas()->getFillStyles().size());

    // The clip's mark keeps the drawing.
    player()->setAsGarbage();
    fresh->thisAlive();
    EXPECT_EQ(player()->getEpoch(), first->getEpoch());
    // The mark must reach both objects, the script's Graphics and the character on the display
    // list.
    EXPECT_EQ(player()->getEpoch(), shape->getEpoch());
}

TEST_F(Graphics, FillColoursAndAlphas) {
    struct Row {
        std::vector<ASValue> args;
        const char* color;
    };
    // Alpha is limited to 0 to 1, then scaled by 255 with the fraction cut: 0.5 gives 127.5 and is
    // kept as 127, 3 gives 255 and -1 gives 0. A colour that is not a number counts as 0. For
    // alpha, NaN and minus infinity give 0, plus infinity 255.
    const Row rows[] = {
        {{}, "0,0,0,255"},
        {{ASValue(0xff8000)}, "255,128,0,255"},
        {{ASValue(0xff8000), ASValue(0.5)}, "255,128,0,127"},
        {{ASValue(0xff8000), ASValue(3)}, "255,128,0,255"},
        {{ASValue(0x123456), ASValue(-1)}, "18,52,86,0"},
        {{ASValue(0x1ff0000)}, "255,0,0,255"},  // bits above 23 are dropped
        {{ASValue(kNan), ASValue(kInfinity)}, "0,0,0,255"},
        {{ASValue(0xff8000), ASValue(-kInfinity)}, "255,128,0,0"},
        {{ASValue(0xff8000), ASValue(kNan)}, "255,128,0,0"},
        {{ASValue("0x00ff00")}, "0,255,0,255"},
    };
    for (const Row& row : rows) {
        draw("beginFill", row.args);
        ASSERT_GT(canvas()->getFillStyles().size(), 0);
        EXPECT_EQ(row.color, text(canvas()->getFillStyles().back().m_color)) << row.color;
        // Fill numbers start at 1, so the newest style's number equals the size of the list, and 0
        // is left to mean no fill. The styles pile up from row to row.
        EXPECT_EQ(canvas()->getFillStyles().size(), canvas()->getCurrentFill());
    }
    draw("endFill");
    // endFill resets the number and leaves the styles in the list, as earlier paths refer to them.
    EXPECT_EQ(0, canvas()->getCurrentFill());
}

TEST_F(Graphics, LineWidthsAndColours) {
    struct Row {
        std::vector<ASValue> args;
        float width;
        const char* color;
    };
    // The width is limited to 0 to 255 and cut to a whole number: 300 gives 255, -1 gives 0 and
    // 2.9 gives 2. NaN counts as 0, and the infinities go to the nearer limit. Colour and alpha
    // follow the same rules as for fills.
    const Row rows[] = {
        {{ASValue(300)}, 255, "0,0,0,255"},
        {{ASValue(-1)}, 0, "0,0,0,255"},
        {{ASValue(2.9)}, 2, "0,0,0,255"},
        {{ASValue(kNan)}, 0, "0,0,0,255"},
        {{ASValue(kInfinity)}, 255, "0,0,0,255"},
        {{ASValue(-kInfinity)}, 0, "0,0,0,255"},
        {{ASValue(3), ASValue(0x00ff00), ASValue(kInfinity)}, 3, "0,255,0,255"},
        {{ASValue(3), ASValue(0x00ff00)}, 3, "0,255,0,255"},
        {{ASValue(3), ASValue(0x00ff00), ASValue(0.5)}, 3, "0,255,0,127"},
    };
    for (const Row& row : rows) {
        draw("lineStyle", row.args);
        const LineStyle& line = canvas()->getLineStyles().back();
        EXPECT_EQ(row.width, line.m_width) << row.color << " " << row.width;
        EXPECT_EQ(row.color, text(line.m_color));
        EXPECT_EQ(canvas()->getLineStyles().size(), canvas()->getCurrentLine());
    }
    // No arguments: no line from here on, on a new path.
    const int paths = canvas()->getPaths().size();
    draw("lineStyle");
    EXPECT_EQ(0, canvas()->getCurrentLine());
    // The count was taken before the call, so exactly one path was added. The line number is
    // stored per path, so edges drawn from here on need a path of their own to go without a line.
    EXPECT_EQ(paths + 1, canvas()->getPaths().size());
    EXPECT_EQ(0, canvas()->getPaths().back().m_line);
}

TEST_F(Graphics, CoordinatesReachTheCanvasInTwips) {
    draw("moveTo", {ASValue(5)});  // one argument: nothing
    // The incomplete call must not start a path either; falling back to 0 for the missing y would
    // have done so.
    EXPECT_EQ(0, canvas()->getPaths().size());
    draw("moveTo", {ASValue(kInfinity), ASValue(3)});
    // Infinity counts as 0, while the valid y is still used: 3 pixels x 20 = 60 twips. One bad
    // coordinate does not cancel the call.
    EXPECT_EQ(0, canvas()->getPenX());
    EXPECT_EQ(60, canvas()->getPenY());
    draw("lineTo", {ASValue(1.5), ASValue(kNan)});
    draw("curveTo", {ASValue(1), ASValue(2), ASValue(3)});  // three arguments: nothing
    draw("curveTo", {ASValue(1), ASValue(2), ASValue(3), ASValue(4)});
    const Path& path = canvas()->getPaths().back();
    // One line and one curve. The curveTo with three arguments left no edge behind.
    ASSERT_EQ(2, path.m_edges.size());
    // In order: the path's start (0, 60) from the pen, the line's end (1.5 x 20, NaN as 0) = (30,
    // 0), the curve's control point (20, 40) and its end (60, 80).
    EXPECT_EQ((std::vector<float>{0, 60, 30, 0, 20, 40, 60, 80}),
              (std::vector<float>{path.m_ax, path.m_ay, path.m_edges[0].m_ax, path.m_edges[0].m_ay,
                                  path.m_edges[1].m_cx, path.m_edges[1].m_cy, path.m_edges[1].m_ax,
                                  path.m_edges[1].m_ay}));
}

TEST_F(Graphics, ARectangleRunsToTheOppositeCorner) {
    draw("beginFill", {ASValue(0)});
    draw("drawRect", {ASValue(10), ASValue(10), ASValue(20)});  // too few: nothing drawn
    // The last two arguments are a corner, not a size: (10, 10) to (20, 20) is 10 pixels wide.
    // Read as width and height they would put the far side at 30 pixels, or 600 twips.
    draw("drawRect", {ASValue(10), ASValue(10), ASValue(20), ASValue(20)});
    draw("endFill");
    const Path& outline = canvas()->getPaths().back();
    EXPECT_EQ(200, outline.m_ax);
    EXPECT_EQ(200, outline.m_ay);
    std::vector<float> corners;
    for (int i = 0; i < outline.m_edges.size(); ++i) {
        corners.push_back(outline.m_edges[i].m_ax);
        corners.push_back(outline.m_edges[i].m_ay);
    }
    // The outline starts at the top left and runs right, down, left and back up. The fourth edge
    // returns to the start, so the rectangle is closed before endFill.
    EXPECT_EQ((std::vector<float>{400, 200, 400, 400, 200, 400, 200, 200}), corners);
    EXPECT_EQ(10, get(m_clip, "width").toNumber());
    EXPECT_EQ(10, get(m_clip, "height").toNumber());
}

TEST_F(Graphics, BoundsFollowEveryDrawingAndAClear) {
    // A fill without edges draws nothing and has no size.
    draw("beginFill", {ASValue(0)});
    draw("moveTo", {ASValue(50), ASValue(50)});
    draw("endFill");
    EXPECT_EQ(0, get(m_clip, "width").toNumber());

    // The fill's empty path at the origin does not stretch the drawing to (0, 0).
    draw("beginFill", {ASValue(0)});
    draw("moveTo", {ASValue(50), ASValue(50)});
    draw("lineTo", {ASValue(100), ASValue(50)});
    draw("lineTo", {ASValue(100), ASValue(100)});
    draw("lineTo", {ASValue(50), ASValue(100)});
    draw("endFill");
    Rect bound = clipBound();
    EXPECT_EQ((std::vector<float>{50, 100, 50, 100}),
              (std::vector<float>{bound.m_x_min, bound.m_x_max, bound.m_y_min, bound.m_y_max}));

    // The clip's cached bound follows the next drawing.
    draw("beginFill", {ASValue(0)});
    // The corner (200, 120) lies beyond the first shape on both axes, so the union grows from
    // 50..100 to 50..200 in x and to 50..120 in y.
    draw("drawRect", {ASValue(150), ASValue(60), ASValue(200), ASValue(120)});
    draw("endFill");
    // The clip has already worked out its bound once above. Without a reset by the drawing calls
    // this would still return the old square.
    bound = clipBound();
    EXPECT_EQ((std::vector<float>{50, 200, 50, 120}),
              (std::vector<float>{bound.m_x_min, bound.m_x_max, bound.m_y_min, bound.m_y_max}));
    EXPECT_EQ(bound.m_x_min, m_graphics->getShape()->getLocalBound().m_x_min);

    // A clear leaves no size behind.
    draw("clear");
    EXPECT_EQ(0, get(m_clip, "width").toNumber());
    bound = clipBound();
    // An empty bound is turned inside out, with its minimum above its maximum, although width
    // reads as 0. Code that uses the rectangle directly has to check for this first.
    EXPECT_GT(bound.m_x_min, bound.m_x_max);
}

}  // namespace

namespace {

TEST_F(Graphics, HitTestsFollowTheDrawing) {
    // The last argument picks the test: true asks for the drawn shape itself, false for its
    // bounding rectangle.
    const auto hit = [this](double x, double y, bool shape) {
        return callMethod(m_clip, "hitTestPoint", {ASValue(x), ASValue(y), ASValue(shape)}).toBool();
    };
    EXPECT_FALSE(hit(75, 75, true));
    draw("beginFill", {ASValue(0)});
    draw("moveTo", {ASValue(50), ASValue(50)});
    draw("lineTo", {ASValue(100), ASValue(50)});
    draw("lineTo", {ASValue(100), ASValue(100)});
    draw("lineTo", {ASValue(50), ASValue(100)});
    draw("lineTo", {ASValue(50), ASValue(50)});
    draw("endFill");
    struct Probe {
        double x;
        double y;
        bool shape;
        bool hit;
    };
    // The square covers 50 to 100 on both axes. (75, 25) is inside in x but above it in y, so the
    // two axes must both be tested. A square fills its own bound, so both modes agree here.
    const Probe probes[] = {{25, 25, true, false}, {75, 25, true, false}, {75, 75, true, true},
                            {25, 25, false, false}, {75, 75, false, true}};
    for (const Probe& probe : probes) EXPECT_EQ(probe.hit, hit(probe.x, probe.y, probe.shape)) << probe.x << "," << probe.y;

    // The clip moved: the drawing goes with it.
    swftest::set(m_clip, "x", ASValue(-50));
    swftest::set(m_clip, "y", ASValue(-50));
    // With the clip at (-50, -50) the square covers 0 to 50, so the two points swap their results.
    // The test point has to be taken back through the clip's position.
    EXPECT_TRUE(hit(25, 25, true));
    EXPECT_FALSE(hit(75, 75, true));

    draw("clear");
    // The point that hit just before must miss in both modes, so neither the old edges nor a stale
    // bound may survive the clear.
    EXPECT_FALSE(hit(25, 25, true));
    EXPECT_FALSE(hit(25, 25, false));
}

TEST_F(Graphics, ADrawingIsTessellatedWhenTheClipDraws) {
    testsupport::RecordingRenderHandler* handler = testsupport::RecordingRenderHandler::current();
    draw("beginFill", {ASValue(0xff0000)});
    draw("drawRect", {ASValue(0), ASValue(0), ASValue(40), ASValue(30)});
    draw("endFill");
    draw("lineStyle", {ASValue(2), ASValue(0x0000ff)});
    // This rectangle comes after endFill and so has an outline but no fill, while the first has a
    // fill but no outline. One fill colour and one line colour are therefore expected.
    draw("drawRect", {ASValue(50), ASValue(0), ASValue(60), ASValue(10)});
    handler->calls.clear();
    m_clip->display();
    int fills = 0;
    int triangles = 0;
    int lines = 0;
    for (const std::string& call : handler->calls) {
        // Each comparison adds 0 or 1. The rfind calls with position 0 test whether the text
        // begins with the word, since the rest of the line varies.
        fills += call == "fillColor 0 255,0,0,255";
        triangles += call.rfind("triangles", 0) == 0 || call.rfind("meshStrip", 0) == 0;
        lines += call == "lineColor 0,0,255,255";
    }
    EXPECT_EQ(1, fills);
    // Only a minimum is asked for, because how many strips or lists a fill is cut into is up to
    // the tessellator.
    EXPECT_GE(triangles, 1);
    EXPECT_EQ(1, lines) << ::testing::PrintToString(handler->calls);
    EXPECT_EQ(1, m_graphics->getCanvas()->getMeshSetCount());

    // A change drops the tessellation; the next frame makes it again.
    draw("lineTo", {ASValue(40), ASValue(0)});
    // The old meshes go as soon as the edge is added, before the next display. Making them again
    // waits for display, so several drawing calls in a row do not each cost a tessellation.
    EXPECT_EQ(0, m_graphics->getCanvas()->getMeshSetCount());
    m_clip->display();
    EXPECT_EQ(1, m_graphics->getCanvas()->getMeshSetCount());
}

}  // namespace
