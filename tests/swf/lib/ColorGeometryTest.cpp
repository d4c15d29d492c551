// Colour and geometry values in an ActionScript 2 movie with a bitmap clip: Color's four
// methods, ColorTransform's arguments and members, Matrix and Point, and the clip's
// "transform" with what reaches the render back end; then the same classes without a
// movie where only C++ can reach (a collected clip, 3D settings).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "swf/core/CxForm.h"
#include "swf/core/Matrix.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASColor.h"
#include "swf/lib/ASColorTransform.h"
#include "swf/lib/ASMatrix.h"
#include "swf/lib/ASTransform.h"
#include "swf/runtime/SpriteInstance.h"
#include "tests/support/As2Expressions.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/swf/RecordingRenderHandler.h"
#include "tests/support/swf/RuntimeFixture.h"

using namespace swf;
using namespace testsupport;

namespace {

// One line of the script: statements, then the value traced, then the trace expected.
struct Line {
    // Writes its statements into the script when the movie is built. They run ahead of the traced
    // expression, so a line can change something and then trace the effect.
    std::function<void(As2Assembler&)> before;
    As2Expr traced;
    // Compared as exact text, so a number has to be written the way the player prints it.
    std::string expected;
};

As2Expr num(double value) { return as2Number(value); }
As2Expr var(const std::string& name) { return as2Var(name); }
As2Expr get(As2Expr object, const std::string& name) { return as2Member(object, name); }
// new flash.geom.<name>(arguments)
As2Expr geom(const std::string& name, const std::vector<As2Expr>& args) {
    return as2NewMember(as2Member(as2Var("flash"), "geom"), name, args);
}
As2Expr call(As2Expr object, const std::string& method, const std::vector<As2Expr>& args = {}) {
    return as2Call(object, method, args);
}
std::function<void(As2Assembler&)> setVar(const std::string& name, As2Expr value) {
    // The name and the value are copied into the function, because it is called later, when the
    // script is assembled, and the arguments no longer exist by then.
    return [name, value](As2Assembler& code) { as2SetVar(code, name, value); };
}
std::function<void(As2Assembler&)> run(As2Expr value) {
    return [value](As2Assembler& code) { as2Do(code, value); };
}
std::function<void(As2Assembler&)> setMember(As2Expr object, const std::string& name, As2Expr value) {
    return [object, name, value](As2Assembler& code) { as2SetMember(code, object, name, value); };
}
std::function<void(As2Assembler&)> nothing() {
    // A line that only traces still needs a callable: loadLines calls it without a check, and an
    // empty std::function would throw.
    return [](As2Assembler&) {};
}

// The text a number traces as.
std::string numberText(double value) { return swftest::text(ASValue(value)); }

// A movie with the clip "mc" (sprite 1, holding a 2 x 2 bitmap) and the clip "other"
// (sprite 3, empty); frame 1 runs the script.
std::vector<uint8_t> movieBytes(const std::vector<uint8_t>& script) {
    SwfWriter movie;
    // Version 8 is the player generation that brought the flash.geom classes to ActionScript 2.
    movie.setVersion(8);
    // Character 2 is a lossless bitmap in format 5, which has 32 bits a pixel: 2 x 2 pixels at 4
    // bytes each need the 16 bytes given here.
    movie.addTag(kTagDefineBitsLossless, losslessBody(2, 5, 2, 2, Bytes(16, 0xFF)));
    PlaceRecord bitmap;
    bitmap.characterId = 2;
    // The definitions come ahead of the records that place them: the bitmap, then the sprite that
    // shows it, then the two clips on the root.
    movie.addTag(kTagDefineSprite, defineSpriteBody(1, 1, spriteTags({{kTagPlaceObject2, placeObject2Body(bitmap)},
                                                                      {kTagShowFrame, {}},
                                                                      {kTagEnd, {}}})));
    movie.addTag(kTagDefineSprite, defineSpriteBody(3, 1, spriteTags({{kTagShowFrame, {}}, {kTagEnd, {}}})));
    // Placed at depth 1, and "other" at depth 2. These are the depths the tests pass to clip().
    movie.addTag(kTagPlaceObject2, placeNamedBody(1, 1, "mc"));
    movie.addTag(kTagPlaceObject2, placeNamedBody(2, 3, "other"));
    // The clips are placed first in the same frame, so the script finds both by name when it runs.
    movie.addTag(kTagDoAction, doActionBody(script));
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

class ColorGeometry : public swftest::RuntimeFixture {
protected:
    // Loads the movie with the lines as frame 1's script.
    bool loadLines(const std::vector<Line>& lines) {
        As2Assembler script;
        // Starts a new list, so that the expected texts match the script built here and not one
        // loaded earlier.
        m_expected.clear();
        for (const Line& line : lines) {
            line.before(script);
            // Exactly one trace for each line keeps the traces and the expected texts at the same
            // index.
            as2Trace(script, line.traced);
            m_expected.push_back(line.expected);
        }
        script.end();
        // Loads without advancing the movie. A test can therefore change the clips from C++ before
        // checkLines runs the script.
        return loadRoot(movieBytes(script.bytes())) != nullptr;
    }
    // Runs frame 1; the traces against the expected ones.
    void checkLines() {
        // One frame at 24 frames a second.
        m_root->advance(1.0f / 24.0f, false);
        const std::vector<std::string> traced = takeTraces();
        // Fatal, since the loop reads both lists with one index. A script that stops early shows
        // up here as too few traces.
        ASSERT_EQ(m_expected.size(), traced.size());
        for (size_t i = 0; i < traced.size(); ++i) EXPECT_EQ(m_expected[i], traced[i]) << "line " << i + 1;
    }
    void runLines(const std::vector<Line>& lines) {
        // A fatal check leaves only this helper, and it keeps checkLines from running without a
        // root.
        ASSERT_TRUE(loadLines(lines));
        checkLines();
    }
    SpriteInstance* clip(int depth) {
        // Gives null for an empty depth and also for a character that is no sprite, so the cast is
        // made only after the type is confirmed.
        Character* found = static_cast<SpriteInstance*>(rootMovie())->getDisplayList().getCharacterAtDepth(depth);
        return found && found->is(AS_SPRITE) ? static_cast<SpriteInstance*>(found) : nullptr;
    }

    // Written by loadLines and read by checkLines, which is why they have to be called in this
    // order.
    std::vector<std::string> m_expected;
};

}  // namespace

TEST_F(ColorGeometry, ColorReadsAndWritesTheClipsColourTransform) {
    // This is an expression of the script, not a value: each use reads the variable again at that
    // point of the script.
    const As2Expr color = var("c");
    const As2Expr transform = var("t");
    // The lines form one script, so each builds on the state left by those above. An "ra" of 50 is
    // a multiplier of 0.5, which is 127.5 of 255 steps. It reads back as 128 steps, or about 50.2,
    // and that is why the expected text is computed from 128 / 255.
    runLines({
        {setVar("c", as2New("Color", {var("mc")})), get(call(color, "getTransform"), "ra"), "100"},
        {nothing(), get(call(color, "getTransform"), "ab"), "0"},
        {run(call(color, "setRGB", {num(0xFF0000)})), call(color, "getRGB"), "16711680"},
        {nothing(), get(call(color, "getTransform"), "ra"), "0"},
        {nothing(), get(call(color, "getTransform"), "aa"), "100"},
        // setTransform starts from the identity: the offsets setRGB left go.
        {run(call(color, "setTransform", {as2Object({{"ra", num(50)}})})), call(color, "getRGB"), "0"},
        {setVar("t", call(color, "getTransform")), get(transform, "ra"), numberText(128.0f / 255.0f * 100.0f)},
        {nothing(), get(transform, "ga"), "100"},
        {nothing(), get(transform, "rb"), "0"},
        {run(call(color, "setTransform", {as2Object({{"rb", num(300)}, {"aa", num(-20)}})})),
         get(call(color, "getTransform"), "aa"), "0"},  // a negative multiplier counts as 0
        {nothing(), get(call(color, "getTransform"), "rb"), "300"},
        {nothing(), as2TypeOf(as2New("Color", {})), "undefined"},
        {nothing(), as2TypeOf(as2New("Color", {var("mc"), var("mc")})), "undefined"},
        {nothing(), as2TypeOf(as2New("Color", {num(5)})), "undefined"},
        {nothing(), as2TypeOf(call(color, "getRGB")), "number"},
    });
    // The clip keeps the values as they were set, and the limits apply only when the script reads
    // them. An "aa" of -20 is stored as -0.2 although it was traced as 0.
    const CxForm& cxform = clip(1)->getCxForm();
    EXPECT_FLOAT_EQ(-0.2f, cxform.m_[CxForm::ALPHA][CxForm::MULT]);
    EXPECT_FLOAT_EQ(300, cxform.m_[CxForm::RED][CxForm::ADD]);
    // The last setTransform gave no "ra". The multiplier is back at 1 instead of the earlier 0.5,
    // because every call starts from the identity.
    EXPECT_FLOAT_EQ(1, cxform.m_[CxForm::RED][CxForm::MULT]);
}

// A multiplier too large for the step count (a script's) reads as the most steps.
TEST_F(ColorGeometry, AMultiplierPastTheStepCountReadsAsTheMostSteps) {
    const As2Expr color = var("c");
    // An "ra" of 1e12 is far beyond the range and reads as the top step count. That count is
    // 4,294,967,040, the largest float below 2 to the power 32, and divided by 255 and multiplied
    // by 100 it gives 1,684,300,800. The negative value reads as 0 like any other below zero.
    runLines({
        {setVar("c", as2New("Color", {var("mc")})), get(call(color, "getTransform"), "ra"), "100"},
        {run(call(color, "setTransform", {as2Object({{"ra", num(1e12)}, {"ga", num(-1e12)}, {"ba", num(1e40)}})})),
         get(call(color, "getTransform"), "ra"), "1684300800"},
        {nothing(), get(call(color, "getTransform"), "ga"), "0"},
        {nothing(), get(call(color, "getTransform"), "ba"), "0"},  // not finite: 0
    });
}

TEST_F(ColorGeometry, ColorTransformArgumentsAndMembers) {
    const As2Expr ct = var("ct");
    // The constructor fills the four multipliers first and then the four offsets, both in the
    // order red, green, blue, alpha, and what is not given keeps its identity value. Writing
    // "color" clears the multipliers, alpha included, and puts the colour into the offsets.
    // Color's setRGB differs here, as it leaves the alpha multiplier at 100.
    runLines({
        {setVar("ct", geom("ColorTransform", {num(0.5)})), get(ct, "redMultiplier"), "0.5"},
        {nothing(), get(ct, "greenMultiplier"), "1"},
        {nothing(), get(ct, "REDMULTIPLIER"), "0.5"},  // names without regard to case
        {setVar("ct", geom("ColorTransform", {num(1), num(2), num(3), num(4), num(5), num(6), num(7), num(8)})),
         get(ct, "alphaOffset"), "8"},
        {nothing(), get(ct, "blueMultiplier"), "3"},
        {nothing(), get(ct, "redOffset"), "5"},
        {setVar("ct", geom("ColorTransform",
                           {num(9), num(9), num(9), num(9), num(9), num(9), num(9), num(9), num(9)})),
         get(ct, "redMultiplier"), "1"},  // nine arguments set nothing
        {setMember(ct, "color", num(0xFF0000)), get(ct, "redOffset"), "255"},
        {nothing(), get(ct, "greenOffset"), "0"},
        {nothing(), get(ct, "redMultiplier"), "0"},
        {nothing(), get(ct, "alphaMultiplier"), "0"},
        {nothing(), get(ct, "alphaOffset"), "255"},
        {nothing(), get(ct, "color"), "undefined"},
        {setMember(ct, "greenOffset", as2Text("x")), get(ct, "greenOffset"), "0"},  // NaN is stored as 0
        {setMember(ct, "tag", num(3)), get(ct, "tag"), "3"},  // other names are ordinary members
    });
}

TEST_F(ColorGeometry, MatrixAndPointValues) {
    const As2Expr p = var("p");
    const As2Expr m = var("m");
    auto point = [](double x, double y) { return geom("Point", {num(x), num(y)}); };
    // Maps a point through the matrix and picks one coordinate, since a line traces a single
    // value. This tests the matrix by its effect and not by the names of its members.
    auto mapped = [&](As2Expr matrix, double x, double y, const char* axis) {
        return get(call(matrix, "transformPoint", {point(x, y)}), axis);
    };
    // The lines share p and m and depend on their order. Normalizing (3, 4) to 10 doubles it to
    // (6, 8), and a length of 0 leaves it alone. Scaling after a translation scales the
    // translation too: x = 1 becomes 11 and then 22. A zero point has no direction, so normalizing
    // it gives NaN.
    runLines({
        {nothing(), get(point(3, 4), "length"), "5"},
        {setVar("p", geom("Point", {num(3)})), get(p, "x"), "0"},  // one argument sets nothing
        {setVar("p", point(3, 4)), get(call(p, "add", {point(1, 1)}), "x"), "4"},
        {nothing(), get(call(p, "subtract", {point(1, 1)}), "y"), "3"},
        {nothing(), as2TypeOf(call(p, "add", {num(5)})), "undefined"},
        {nothing(), as2TypeOf(call(p, "add", {as2Object({{"x", num(1)}, {"y", num(1)}})})), "undefined"},
        {run(call(p, "normalize", {num(10)})), get(p, "x"), "6"},
        {nothing(), get(p, "y"), "8"},
        {run(call(p, "normalize", {num(0)})), get(p, "x"), "6"},
        {setMember(p, "length", num(1)), get(p, "length"), "10"},  // length is read-only
        {setVar("p", point(0, 0)), get(p, "_x"), "0"},
        {run(call(p, "normalize", {num(1)})), get(p, "x"), "NaN"},
        // The second argument multiplies y in the x result.
        {setVar("m", geom("Matrix", {num(1), num(0.5)})), mapped(m, 0, 2, "x"), "1"},
        {nothing(), mapped(m, 0, 2, "y"), "2"},
        {setVar("m", geom("Matrix", {})), mapped(m, 1, 1, "x"), "1"},
        {run(call(m, "translate", {num(10), num(0)})), mapped(m, 1, 1, "x"), "11"},
        {run(call(m, "scale", {num(2), num(2)})), mapped(m, 1, 1, "x"), "22"},
        {nothing(), mapped(m, 1, 1, "y"), "2"},
        {setVar("c", call(m, "clone")), mapped(var("c"), 1, 1, "x"), "22"},
        {run(call(var("c"), "translate", {num(1), num(0)})), mapped(m, 1, 1, "x"), "22"},  // a copy
        // m maps (x, y) to (2x + 20, 2y) and c to (2x + 21, 2y): c after m gives 4x + 61.
        {run(call(m, "concat", {var("c")})), mapped(m, 0, 0, "x"), "61"},
        {nothing(), mapped(m, 1, 1, "y"), "4"},
        {[&](As2Assembler& code) {
             // Starts from a fresh matrix, because the one before it still carries the scale and
             // translation from concat.
             as2SetVar(code, "m", geom("Matrix", {}));
             // A quarter turn takes (1, 0) to (0, 1). The x result is the float cosine of the
             // angle, which is not exactly 0, so the next line computes its expected text the same
             // way.
             as2Do(code, call(m, "rotate", {num(M_PI / 2)}));
         },
         mapped(m, 1, 0, "y"), "1"},
        {nothing(), mapped(m, 1, 0, "x"), numberText(std::cos(static_cast<float>(M_PI / 2)))},  // about 0
        // No inverse: the identity with the translation negated.
        {[&](As2Assembler& code) {
             // The four factors are all 0, so the determinant is 0 and there is nothing to invert.
             as2SetVar(code, "m", geom("Matrix", {num(0), num(0), num(0), num(0), num(5), num(7)}));
             // With the translation (5, 7) negated, the point (0, 0) gives x = -5 and (1, 1) gives
             // y = 1 - 7 = -6.
             as2Do(code, call(m, "invert"));
         },
         mapped(m, 0, 0, "x"), "-5"},
        {nothing(), mapped(m, 1, 1, "y"), "-6"},
        {setVar("m", geom("Matrix", {num(NAN), num(0)})), mapped(m, 1, 0, "x"), "0"},
    });
}

TEST_F(ColorGeometry, TheClipsTransformWritesThroughAndCopiesToAnotherClip) {
    const As2Expr mc = var("mc");
    const As2Expr other = var("other");
    // The member is read anew wherever this expression is used. Comparing it with itself in the
    // lines below therefore compares two separate reads of the clip's transform.
    const As2Expr transform = get(mc, "transform");
    // Values of the wrong type and writes to read-only members are checked by tracing the clip
    // again: _x stays 30. The point (1, 1) maps to y = 41 because the matrix set in the first line
    // moves by (30, 40), which shows that the new Transform sees the same clip.
    const std::vector<Line> lines = {
        {setMember(transform, "matrix", geom("Matrix", {num(1), num(0), num(0), num(1), num(30), num(40)})),
         get(mc, "_x"), "30"},
        {setMember(transform, "matrix", num(5)), get(mc, "_x"), "30"},  // not a Matrix: ignored
        {setMember(transform, "concatenatedMatrix", geom("Matrix", {num(2), num(0), num(0), num(2)})),
         get(mc, "_x"), "30"},  // read-only
        {setMember(transform, "colorTransform", num(1)), get(get(transform, "colorTransform"), "alphaMultiplier"),
         "1"},
        {setMember(transform, "colorTransform", geom("ColorTransform", {num(1), num(1), num(1), num(0.5)})),
         get(get(transform, "colorTransform"), "alphaMultiplier"), "0.5"},
        {nothing(), get(get(transform, "concatenatedColorTransform"), "alphaMultiplier"), "0.5"},
        // One Transform per clip, with fresh members at every read.
        {nothing(), as2Equals(transform, transform), "true"},
        {nothing(), as2Equals(get(transform, "matrix"), get(transform, "matrix")), "false"},
        {nothing(), get(transform, "_z"), "5"},
        {setMember(other, "transform", transform), get(other, "_x"), "30"},
        {setMember(other, "transform", num(3)), get(other, "_x"), "30"},
        // new flash.geom.Transform(clip) is a view of the clip too.
        {nothing(),
         get(call(get(geom("Transform", {mc}), "concatenatedMatrix"), "transformPoint", {geom("Point", {num(1), num(1)})}),
             "y"),
         "41"},
        {nothing(), geom("Transform", {num(1)}), "null"},
    };
    // Loading and running are separate steps here, unlike in runLines, because the clip has to be
    // changed between them.
    ASSERT_TRUE(loadLines(lines));
    // The clip is in 3D mode before the script runs.
    SpriteInstance* source = clip(1);
    ASSERT_NE(nullptr, source);
    source->setTransform();
    // The script reads this value back as _z, and assigning the transform to "other" has to carry
    // it along.
    source->getOrCreateCustom()->m_z = 5;
    source->getOrCreateCustom()->m_yRotation = 30;
    checkLines();

    // The clip "other" at depth 2. The test has set nothing on it from C++, so what follows can
    // only come from the script's assignment.
    SpriteInstance* copy = clip(2);
    ASSERT_NE(nullptr, copy);
    // This is the vertical translation, 40, which the script did not trace.
    EXPECT_FLOAT_EQ(40, copy->getMatrix().m12);
    EXPECT_FLOAT_EQ(0.5f, copy->getCxForm().m_[CxForm::ALPHA][CxForm::MULT]);
    // Fatal, because the checks below go through the pointer. The assignment has to give the clip
    // such settings when the source has them.
    ASSERT_NE(nullptr, copy->getCustom());
    EXPECT_TRUE(copy->getCustom()->m_3d);
    EXPECT_FLOAT_EQ(5, copy->getCustom()->m_z);
    EXPECT_FLOAT_EQ(30, copy->getCustom()->m_yRotation);
    // It was never set on the source, so it must arrive as 0.
    EXPECT_FLOAT_EQ(0, copy->getCustom()->m_xRotation);

    // The colour transform reaches the back end when the bitmap is drawn.
    RecordingRenderHandler* handler = RecordingRenderHandler::current();
    ASSERT_NE(nullptr, handler);
    // Drops what was recorded before, so that only this display pass is searched.
    handler->calls.clear();
    m_root->display();
    const std::vector<std::string>& calls = handler->calls;
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "cxform 0.5"));
    // Here find compares whole strings, so "cxform 1" means exactly the identity. The only bitmap
    // is inside "mc", and its one colour transform must be the halved alpha.
    EXPECT_EQ(calls.end(), std::find(calls.begin(), calls.end(), "cxform 1"));
}

TEST_F(ColorGeometry, AColorAndATransformOfAGoneClipDoNothing) {
    // With no lines the script has nothing to trace, and checkLines then only runs the frame and
    // makes sure of that.
    ASSERT_TRUE(loadLines({}));
    checkLines();
    SpriteInstance* parent = static_cast<SpriteInstance*>(rootMovie());
    // Held weakly, so that the test does not itself keep the clip alive and can see when it is
    // gone.
    weak_ptr<Character> gone = parent->add_empty_movieclip(String("gone"), 5);
    ASSERT_NE(nullptr, gone.get_ptr());
    smart_ptr<ASColor> color = new ASColor(player(), gone.get_ptr());
    smart_ptr<ASTransform> transform = new ASTransform(player(), gone.get_ptr());
    // Both stay reachable; the clip, removed, is collected.
    swftest::set(player()->getGlobal(), "color", ASValue(color.get_ptr()));
    // A global refers to each of the two objects, so the collection finds them in use. Neither
    // reference may keep the clip alive.
    swftest::set(player()->getGlobal(), "transform", ASValue(transform.get_ptr()));
    // Takes the clip off the display list, which would otherwise still hold it.
    parent->removeDisplayObject(gone.get_ptr());
    m_root->beginCollection();
    player()->clearGarbageWait();
    player()->clearGarbageWait();
    // The rest of the test has a meaning only when the clip is really gone, so this check is
    // fatal.
    ASSERT_EQ(nullptr, gone.get_ptr());

    ASEnvironment env(player(), 8);
    auto invoke = [&](ASObject* self, const char* method, const ASValue& argument) {
        ASValue function;
        // Needed because a missing method would also end in an undefined result, and the checks
        // below would then pass without having called anything.
        EXPECT_TRUE(self->getMember(StringI(method), &function)) << method;
        // The argument has to be on the stack before the call is built, since getTopIndex tells
        // the callee where its arguments start. The drop after the call leaves the stack as it was
        // for the next method.
        env.push(argument);
        const ASValue thisValue(self);
        ASValue result;
        if (ASFunction* callee = function.toFunction())
            (*callee)(FunctionCall(&result, self, &thisValue, &env, 1, env.getTopIndex(), method));
        env.drop(1);
        return result;
    };
    // All four methods get an object as argument, so the setters do not stop merely because one is
    // missing. Without the clip each of them answers undefined.
    for (const char* method : {"getRGB", "setRGB", "getTransform", "setTransform"})
        EXPECT_TRUE(invoke(color.get_ptr(), method, ASValue(new ASObject(player()))).isUndefined()) << method;
    transform->init();
    // With no clip to read from, the Transform has no matrix to give.
    EXPECT_TRUE(swftest::get(transform, "matrix").isUndefined());
    smart_ptr<ASMatrix> matrix = new ASMatrix(player(), nullptr);
    // For a live clip every read gives a fresh Matrix. Here the write is kept like that of an
    // ordinary member, so the very same object comes back.
    swftest::set(transform, "matrix", ASValue(matrix.get_ptr()));
    EXPECT_EQ(matrix.get_ptr(), swftest::get(transform, "matrix").toObject());
}
