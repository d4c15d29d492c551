// The ActionScript 2 movie clip methods in a test-written movie: one script of lines for
// depths, frames, swaps, copies, hit tests, drawing, bounds, coordinates and children,
// then what only the player shows (play states, the canvas's styles, the drag record).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "swf/core/Canvas.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/render/FillStyle.h"
#include "swf/render/LineStyle.h"
#include "swf/lib/ASSprite.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/SpriteInstance.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/swf/RuntimeFixture.h"
#include "tests/support/swf/ScriptLines.h"

using namespace swf;
using namespace testsupport;
using namespace swftest::script;

namespace {

// Expressions such as this one write their lookup into the script wherever they are used, so each
// use reads the value of that moment and not the one at the time of this definition.
const As2Expr root = as2Var("_root");

// A filled square from (x, y) with the side. The pen goes there first: a fill starts a
// path at the pen, whose start counts in the bounds.
As2Statement square(const std::string& clip, double x, double y, double side) {
    const As2Expr c = var(clip);
    // The four lines run round the square and end at the starting corner, so the pen finishes at
    // (x, y) and the bounds are exactly side by side in size.
    return all({run(call(c, "moveTo", {num(x), num(y)})), run(call(c, "beginFill", {num(0x336699)})),
                run(call(c, "lineTo", {num(x + side), num(y)})),
                run(call(c, "lineTo", {num(x + side), num(y + side)})),
                run(call(c, "lineTo", {num(x), num(y + side)})), run(call(c, "lineTo", {num(x), num(y)})),
                run(call(c, "endFill"))});
}

// Keeps the new clip in a variable of the same name whatever its parent is. That is how later
// lines reach a nested clip such as "t3" without going through "t".
As2Statement newClip(const std::string& name, double depth, As2Expr parent = root) {
    return setVar(name, call(parent, "createEmptyMovieClip", {str(name), num(depth)}));
}

// Sprite 1: five empty frames, frame 2 labelled "two", placed as "mc" and "p1" to "p6";
// sprite 5 exported as "Coin". Frame 1 runs the script.
std::vector<uint8_t> movieBytes(const std::vector<uint8_t>& script) {
    std::vector<std::pair<int, Bytes>> frames;
    for (int frame = 0; frame < 5; ++frame) {
        // The label goes in ahead of the second ShowFrame, and tags before a ShowFrame belong to
        // the frame it closes, so "two" names frame 2.
        if (frame == 1) frames.push_back({kTagFrameLabel, frameLabelBody("two")});
        frames.push_back({kTagShowFrame, {}});
    }
    frames.push_back({kTagEnd, {}});
    SwfWriter movie;
    movie.setVersion(8);
    movie.addTag(kTagDefineSprite, defineSpriteBody(1, 5, spriteTags(frames)));
    movie.addTag(kTagDefineSprite, defineSpriteBody(5, 1, spriteTags({{kTagShowFrame, {}}, {kTagEnd, {}}})));
    movie.addTag(kTagExportAssets, exportBody({{5, "Coin"}}));
    const char* names[] = {"mc", "p1", "p2", "p3", "p4", "p5", "p6"};
    // Timeline depths 100 to 106 lie far below 16384, where script depth 0 is stored, so the clips
    // the script creates on the root at depth 0 and above cannot displace these.
    for (int i = 0; i < 7; ++i) movie.addTag(kTagPlaceObject2, placeNamedBody(100 + i, 1, names[i]));
    movie.addTag(kTagDoAction, doActionBody(script));
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

// Runs a table of script lines as the first frame of one movie and gives the tests access to the
// clips and canvases the script leaves behind.
class MovieClipMethods : public swftest::RuntimeFixture {
protected:
    void runLines(const std::vector<ScriptLine>& lines) {
        std::vector<std::string> expected;
        // scriptOf turns the table into bytecode and fills in the traces it should give. The
        // movie's bytes are kept in the member because the test later compares their number with
        // what the root clip reports.
        m_bytes = movieBytes(scriptOf(lines, &expected));
        ASSERT_NE(nullptr, loadRoot(m_bytes));
        m_root->advance(1.0f / 24.0f, false);
        const std::vector<std::string> traced = takeTraces();
        // Checked before the loop, which indexes both lists by the same number. A script that
        // broke off early or traced too much fails here instead of reading past the end.
        ASSERT_EQ(expected.size(), traced.size());
        for (size_t i = 0; i < traced.size(); ++i) EXPECT_EQ(expected[i], traced[i]) << "trace " << i + 1;
    }
    // Gives null for a name that is unset or holds something other than a sprite, so callers have
    // to check it or pass it on to canvasOf, which accepts null.
    SpriteInstance* clip(const char* name) {
        ASObject* found = swftest::get(rootMovie(), name).toObject();
        return found && found->is(AS_SPRITE) ? static_cast<SpriteInstance*>(found) : nullptr;
    }
    // Drawing done by script lives in a canvas character among the clip's children, so this
    // returns the first child whose definition is a canvas. It returns null for a null sprite and
    // for a clip without a drawing.
    static Canvas* canvasOf(SpriteInstance* sprite) {
        for (int i = 0; sprite && i < sprite->getDisplayList().size(); ++i) {
            CharacterDef* def = sprite->getDisplayList().getCharacter(i)->getCharacterDef();
            if (def && def->is(AS_CANVAS)) return static_cast<Canvas*>(def);
        }
        return nullptr;
    }

    std::vector<uint8_t> m_bytes;
};

}  // namespace

// The lines share one script and one set of clips, so their order matters: a line may rely on
// depths, frames or drawings left by earlier ones, and a line inserted in the middle can change
// the results after it. The checks behind the table look at the state at the very end.
TEST_F(MovieClipMethods, OneScriptOfClipMethods) {
    const As2Expr nan = num(std::numeric_limits<double>::quiet_NaN());
    const As2Expr mc = var("mc");
    // This clip starts at depth 0 and the refused swaps must leave it there. Swapping with "e", at
    // depth 1, then exchanges the two, so a is at 1 and e at 0, and the swap with the free depth
    // 20 moves a there.
    const As2Expr a = var("a");
    // The first square covers x from 10 to 110, so the point (20, 30) hits it, while an x taken as
    // 0 misses. After clear, the second square has the side 50, which shows that nothing of the
    // first one remains in the width.
    const As2Expr sq = var("sq");
    // Clip b stands at (5, 20), so localToGlobal turns (1, 2) into (6, 22) in place and
    // globalToLocal brings it back. The call with a second argument must leave x at 1.
    As2Expr pt = var("pt");
    // The next highest depth is one above the highest child but not below 0: no children give 0,
    // children at -5 and 7 give 8, and a lone child at -3 gives 0. With children at 49151 and 3
    // the top one is passed over, which gives 4.
    auto depth = [](As2Expr clip) { return call(clip, "getDepth"); };
    // The lines move mc through frames 3, 2 and 5. nextFrame on the last of the five frames stays
    // at 5, and prevFrame then gives 4.
    auto frame = [](As2Expr clip) { return member(clip, "_currentframe"); };
    // An empty space list calls getBounds without arguments, which measures in the clip's own
    // coordinates. Clip b has a square of side 10 and _x 5, so its xMin is 0 by itself and 5 in
    // the root's space.
    auto bounds = [](As2Expr clip, const std::vector<As2Expr>& space, const char* edge) {
        return member(call(clip, "getBounds", space), edge);
    };
    // Each line is a statement to run, an expression to trace afterwards and the text expected;
    // nothing() only reads what is there. The line with depth -16385 finds "top" because stored
    // depths are 16384 higher: -16385 becomes -1, which in 16 bits is 65535, the same as 49151 +
    // 16384.
    runLines({
        // Depths.
        {newClip("a", 0), depth(a), "0"},
        {newClip("e", 1), call(var("e"), "getNextHighestDepth"), "0"},
        {all({newClip("m5", -5, var("e")), newClip("p7", 7, var("e"))}), call(var("e"), "getNextHighestDepth"), "8"},
        {all({newClip("n", 2), newClip("neg", -3, var("n"))}), call(var("n"), "getNextHighestDepth"), "0"},
        // A child at the top depth (49151) has nothing above it: the next depth is found below
        // it, and one past the top is refused.
        {all({newClip("t", 60), newClip("top", 49151, var("t")), newClip("t3", 3, var("t"))}),
         call(var("t"), "getNextHighestDepth"), "4"},
        {nothing(), call(var("t"), "createEmptyMovieClip", {str("past"), num(49152)}), "null"},
        {run(call(var("t3"), "swapDepths", {num(49152)})), depth(var("t3")), "3"},
        {nothing(), call(var("t"), "getInstanceAtDepth", {num(49152)}), "null"},
        {nothing(), member(call(var("t"), "getInstanceAtDepth", {num(-16385)}), "_name"), "top"},
        {nothing(), as2TypeOf(call(root, "createEmptyMovieClip", {str("one")})), "undefined"},
        // A name that is no string is taken as text.
        {nothing(), member(call(root, "createEmptyMovieClip", {num(5), num(3)}), "_name"), "5"},
        // Frames: a number in text is a frame; NaN, booleans and unknown labels go nowhere.
        {run(call(mc, "gotoAndStop", {str("3")})), frame(mc), "3"},
        {all({run(call(mc, "gotoAndStop", {num(1)})), run(call(mc, "gotoAndStop", {num(3)}))}), frame(mc), "3"},
        {run(call(mc, "gotoAndStop", {str("two")})), frame(mc), "2"},
        {all({run(call(var("p1"), "stop")), run(call(var("p1"), "gotoAndPlay", {nan}))}), frame(var("p1")), "1"},
        {all({run(call(var("p2"), "stop")), run(call(var("p2"), "gotoAndPlay", {as2Equals(num(1), num(1))}))}),
         frame(var("p2")), "1"},
        {all({run(call(var("p3"), "stop")), run(call(var("p3"), "gotoAndPlay", {str("nolabel")}))}),
         frame(var("p3")), "1"},
        {all({run(call(var("p4"), "stop")), run(call(var("p4"), "gotoAndPlay", {str("two")}))}), frame(var("p4")),
         "2"},
        {run(call(mc, "gotoAndPlay")), frame(mc), "2"},
        // gotoAndStop stops also at a frame it does not find, but not for NaN.
        {all({run(call(var("p5"), "play")), run(call(var("p5"), "gotoAndStop", {nan}))}), frame(var("p5")), "1"},
        {all({run(call(var("p6"), "play")), run(call(var("p6"), "gotoAndStop", {str("nolabel")}))}),
         frame(var("p6")), "1"},
        {all({run(call(mc, "gotoAndStop", {num(5)})), run(call(mc, "play")), run(call(mc, "nextFrame"))}), frame(mc),
         "5"},
        {run(call(mc, "prevFrame")), frame(mc), "4"},
        // Swaps.
        {run(call(mc, "swapDepths")), depth(a), "0"},
        {run(call(a, "swapDepths", {depth(a)})), depth(a), "0"},
        {run(call(a, "swapDepths", {member(var("e"), "p7")})), depth(a), "0"},
        {all({run(call(a, "swapDepths", {str("1")})), run(call(a, "swapDepths", {nan}))}), depth(a), "0"},
        {run(call(a, "swapDepths", {as2Object({})})), depth(a), "0"},
        {run(call(root, "swapDepths", {num(3)})), depth(a), "0"},
        {run(call(a, "swapDepths", {var("e")})), depth(a), "1"},
        {nothing(), depth(var("e")), "0"},
        {run(call(a, "swapDepths", {num(20)})), depth(a), "20"},
        // Copies: the init object of three arguments only.
        {setVar("d3", call(mc, "duplicateMovieClip", {str("d3"), num(10), as2Object({{"tag", num(5)}})})),
         member(var("d3"), "tag"), "5"},
        {nothing(), depth(var("d3")), "10"},
        {run(call(mc, "duplicateMovieClip", {str("d4"), num(11), as2Object({{"tag", num(6)}}), num(1)})),
         as2TypeOf(member(member(root, "d4"), "tag")), "undefined"},
        {nothing(), depth(member(root, "d4")), "11"},
        {nothing(), as2TypeOf(call(mc, "duplicateMovieClip", {str("d5")})), "undefined"},
        {setVar("coin", call(root, "attachMovie", {str("Coin"), str("coin"), num(40), as2Object({{"tag", num(7)}})})),
         member(var("coin"), "tag"), "7"},
        {nothing(), member(call(root, "getInstanceAtDepth", {num(40)}), "_name"), "coin"},
        {nothing(), call(root, "getInstanceAtDepth", {num(99)}), "null"},
        {nothing(), call(root, "getInstanceAtDepth"), "null"},
        {nothing(), call(root, "attachMovie", {str("Nothing"), str("x"), num(41)}), "null"},
        {nothing(), as2TypeOf(call(root, "attachMovie", {str("Coin")})), "undefined"},
        {nothing(), call(root, "createTextField", {str("t"), num(1), num(0), num(0), num(10)}), "null"},
        // Drawing: a 100-pixel square, gone with clear, then a new drawing.
        {all({newClip("sq", 30), square("sq", 10, 0, 100)}), member(sq, "_width"), "100"},
        {nothing(), member(sq, "_height"), "100"},
        {nothing(), call(sq, "hitTest", {num(20), num(30)}), "true"},
        {nothing(), call(sq, "hitTest", {str("20"), num(30)}), "false"},  // only numbers count: x is 0
        {nothing(), call(sq, "hitTest"), "false"},
        {nothing(), call(sq, "hitTest", {str("nothing")}), "false"},
        {nothing(), call(sq, "hitTest", {str("mc")}), "false"},
        {run(call(sq, "clear")), member(sq, "_width"), "0"},
        {square("sq", 0, 0, 50), member(sq, "_width"), "50"},
        // Bounds in the clip's own space, another clip's, and (for something that is no
        // display object) the clip's own again.
        {all({newClip("b", 32), setMember(var("b"), "_x", num(5)), square("b", 0, 0, 10)}),
         bounds(var("b"), {}, "xMin"), "0"},
        {nothing(), bounds(var("b"), {}, "xMax"), "10"},
        {nothing(), bounds(var("b"), {root}, "xMin"), "5"},
        {nothing(), bounds(var("b"), {root}, "yMax"), "10"},
        {nothing(), bounds(var("b"), {as2Object({})}, "xMax"), "10"},
        // Coordinates.
        {all({setMember(var("b"), "_y", num(20)), setVar("pt", as2Object({{"x", num(1)}, {"y", num(2)}})),
              run(call(var("b"), "localToGlobal", {pt}))}),
         member(pt, "x"), "6"},
        {nothing(), member(pt, "y"), "22"},
        {run(call(var("b"), "globalToLocal", {pt})), member(pt, "x"), "1"},
        {run(call(var("b"), "localToGlobal", {pt, num(1)})), member(pt, "x"), "1"},  // one argument only
        // Removal and unloading.
        {run(call(var("d3"), "removeMovieClip")), call(root, "getInstanceAtDepth", {num(10)}), "null"},
        {run(call(var("coin"), "unloadMovie")), call(root, "getInstanceAtDepth", {num(40)}), "null"},
        {nothing(), call(mc, "getBytesTotal"), "0"},
        {nothing(), as2TypeOf(as2New("MovieClip", {})), "movieclip"},
        // The drawing calls of the styles checked below.
        {all({newClip("f", 31), run(call(var("f"), "beginFill", {num(0xFF0000), num(50)})),
              run(call(var("f"), "beginFill", {num(0xFF0000), num(150)})),
              run(call(var("f"), "beginFill", {num(0xFF0000), num(-1)})), run(call(var("f"), "beginFill")),
              run(call(var("f"), "lineStyle", {num(300)})),
              run(call(var("f"), "lineStyle", {num(2), num(0x00FF00), num(50)})),
              run(call(var("f"), "lineStyle")), run(call(a, "startDrag", {as2Equals(num(1), num(1)), num(10)})),
              run(call(sq, "stopDrag")), run(call(root, "setFPS", {num(12)}))}),
         as2Equals(call(root, "getBytesLoaded"), call(root, "getBytesTotal")), "true"},
    });
    // A movie's clip counts the bytes of its file.
    EXPECT_EQ(int(m_bytes.size()), static_cast<SpriteInstance*>(rootMovie())->getFileBytes());
    // The refused calls of the script must also say why. Here it is the createEmptyMovieClip call
    // with a name and no depth.
    EXPECT_TRUE(logged("createEmptyMovieClip needs 2 args"));
    EXPECT_TRUE(logged("error: sprite_goto_and_play needs one arg"));
    EXPECT_TRUE(logged("swapDepths needs one arg"));
    // From the swap of a with p7, a child of e, while a itself is a child of the root.
    EXPECT_TRUE(logged("MovieClips should have the same parent"));
    // An exact count, so a further rejected argument in the table, or one no longer rejected,
    // shows up here.
    EXPECT_EQ(2, countLogged("swapDepths has received invalid arg"));
    EXPECT_TRUE(logged("It is impossible to swap NULL character"));
    EXPECT_TRUE(logged("can't do _root.swapDepths"));
    EXPECT_TRUE(logged("duplicateMovieClip needs 2 or 3 args"));
    EXPECT_TRUE(logged("attachMovie needs 3 or 4 args"));
    // The script passes five arguments, one short of those the method wants.
    EXPECT_TRUE(logged("createTextField: the number of arguments must be 6"));
    EXPECT_TRUE(logged("hitTest() wrong parameters"));
    EXPECT_TRUE(logged("hitTest: can't find target"));

    // Stored depths: script depth 0 is 16384.
    ASSERT_NE(nullptr, clip("a"));
    EXPECT_EQ(16384 + 20, clip("a")->getDepth());
    // Play states: only a frame that was found starts playing; nextFrame stops.
    EXPECT_EQ(Character::STOP, clip("p1")->getPlayState());
    // p2 was sent to the boolean result of 1 == 1. It must not count as frame 1, which would have
    // started the clip.
    EXPECT_EQ(Character::STOP, clip("p2")->getPlayState());
    EXPECT_EQ(Character::STOP, clip("p3")->getPlayState());
    EXPECT_EQ(Character::PLAY, clip("p4")->getPlayState());
    // The NaN given to gotoAndStop is ignored entirely, so the play call before it still holds.
    // For p6 below, the unknown label moved nothing but did stop the clip.
    EXPECT_EQ(Character::PLAY, clip("p5")->getPlayState());
    EXPECT_EQ(Character::STOP, clip("p6")->getPlayState());
    EXPECT_EQ(Character::STOP, clip("mc")->getPlayState());

    // The styles reached the canvas: alpha percentages, the thickness bound, no line.
    Canvas* canvas = canvasOf(clip("f"));
    ASSERT_NE(nullptr, canvas);
    const array<FillStyle>& fills = canvas->getFillStyles();
    // Each beginFill adds a style, even though no line was drawn between the calls.
    ASSERT_EQ(4, fills.size());
    // 50 percent of 255 is 127.5 and is cut to 127, 150 percent is held at 255, and -1 at 0. The
    // call without arguments gives an opaque fill.
    const int alphas[] = {127, 255, 0, 255};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(alphas[i], fills[i].m_color.m_a) << i;
        // The first three fills are 0xFF0000. The fourth was given no colour and has no red.
        EXPECT_EQ(i < 3 ? 255 : 0, fills[i].m_color.m_r) << i;
    }
    const array<LineStyle>& lines = canvas->getLineStyles();
    // Three lineStyle calls leave two styles, because the one without arguments adds none and only
    // switches the pen off; the current line of 0 below shows that.
    ASSERT_EQ(2, lines.size());
    // The script asked for a thickness of 300, which is held at 255. With no colour or alpha
    // given, the line is opaque.
    EXPECT_EQ(255, lines[0].m_width);
    EXPECT_EQ(255, lines[0].m_color.m_a);
    EXPECT_EQ(2, lines[1].m_width);
    EXPECT_EQ(255, lines[1].m_color.m_g);
    EXPECT_EQ(127, lines[1].m_color.m_a);
    EXPECT_EQ(0, canvas->getCurrentLine());
    // The drawing went through in twips.
    Canvas* drawn = canvasOf(clip("sq"));
    ASSERT_NE(nullptr, drawn);
    EXPECT_FLOAT_EQ(0, drawn->getPenX());
    EXPECT_EQ(1, drawn->getFillStyles().size());  // the canvas of before clear went with it

    // startDrag(true, 10): the root's record, untouched by another clip's stopDrag.
    const Character::DragState& drag = m_root->getDragState();
    // startDrag was called on a and stopDrag on sq, so a must still be the dragged clip.
    EXPECT_EQ(clip("a"), drag.m_character.get_ptr());
    EXPECT_TRUE(drag.m_lockCenter);
    EXPECT_TRUE(drag.m_bounded);
    // The script gave only the left edge, 10. The other three edges take the wide defaults of
    // -9999 and 9999.
    EXPECT_FLOAT_EQ(10, drag.m_xMin);
    EXPECT_FLOAT_EQ(-9999, drag.m_yMin);
    EXPECT_FLOAT_EQ(9999, drag.m_xMax);
    EXPECT_FLOAT_EQ(9999, drag.m_yMax);
    EXPECT_FLOAT_EQ(12, m_root->getFrameRate());
}

TEST_F(MovieClipMethods, GetBoundsGivesARectangleInActionScript3Movies) {
    SwfWriter movie;
    // Marks the movie as ActionScript 3, which isAS3() confirms below. The result is then a
    // rectangle object with left, right, top and bottom, where the ActionScript 2 script above
    // reads xMin, xMax and yMax.
    movie.addTag(kTagFileAttributes, fileAttributesBody(0x08));
    movie.addShowFrame();
    movie.addEnd();
    ASSERT_NE(nullptr, loadRoot(movie.fws()));
    ASSERT_TRUE(player()->isAS3());
    SpriteInstance* rootClip = static_cast<SpriteInstance*>(rootMovie());
    // 16384 is the stored form of script depth 0.
    Character* made = rootClip->add_empty_movieclip(String("drawn"), 16384);
    ASSERT_TRUE(made && made->is(AS_SPRITE));
    SpriteInstance* drawn = static_cast<SpriteInstance*>(made);
    Canvas* canvas = drawn->getCanvas();
    ASSERT_NE(nullptr, canvas);
    // The canvas is drawn on directly and takes twips, 20 to the pixel. The three corners (40,
    // 60), (240, 60) and (240, 160) form a triangle whose bounding box is the whole rectangle
    // between the first and the last.
    canvas->moveTo(40, 60);
    canvas->beginFill(Color(0, 0, 0, 255));
    canvas->lineTo(240, 60);
    canvas->lineTo(240, 160);
    canvas->endFill();
    drawn->invalidateRenderCache();

    ASEnvironment env(player(), 8);
    ASValue result;
    const ASValue self(drawn);
    // Called natively with no arguments, so the environment's stack stays empty, the index of the
    // first argument is -1, and the bounds are in the clip's own space.
    ASSprite::getBounds(FunctionCall(&result, drawn, &self, &env, 0, -1));
    ASObject* rectangle = result.toObject();
    ASSERT_TRUE(rectangle && rectangle->is(AS_RECTANGLE));
    // In pixels: 40 / 20 is 2, 240 / 20 is 12, 60 / 20 is 3 and 160 / 20 is 8.
    EXPECT_DOUBLE_EQ(2, swftest::get(rectangle, "left").toNumber());
    EXPECT_DOUBLE_EQ(12, swftest::get(rectangle, "right").toNumber());
    EXPECT_DOUBLE_EQ(3, swftest::get(rectangle, "top").toNumber());
    EXPECT_DOUBLE_EQ(8, swftest::get(rectangle, "bottom").toNumber());
}
