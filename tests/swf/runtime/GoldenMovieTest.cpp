// One movie per script machine that uses the timers, events, geometry and colour classes
// over ten frames; each must trace exactly its list. Both are written here with the test
// writers and run the way the host runs a movie: one root advance per frame period.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/AbcAssembler.h"
#include "tests/support/AbcWriter.h"
#include "tests/support/As2Expressions.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/swf/RuntimeFixture.h"

using namespace swf;
using namespace testsupport;

namespace {

constexpr int kFrames = 10;

class GoldenMovie : public swftest::RuntimeFixture {
protected:
    std::vector<std::string> play(const std::vector<uint8_t>& movie, double framesPerSecond) {
        Root* root = loadRoot(movie);
        EXPECT_NE(nullptr, root);
        if (!root) return {};
        for (int frame = 0; frame < kFrames; ++frame) root->advance(static_cast<float>(1.0 / framesPerSecond), false);
        return takeTraces();
    }
};

// frame 1: Color, Point, Matrix and the clip's transform, then an interval of 150 ms
// that traces its two extra arguments and clears itself on its third call; frames 2 to
// 10 trace their number.
std::vector<uint8_t> as2Movie() {
    As2Assembler tick;
    as2SetVar(tick, "count", as2Add(as2Var("count"), as2Number(1)));
    as2Trace(tick, as2Add(as2Add(as2Add(as2Text("tick "), as2Var("count")), as2Var("a")), as2Var("b")));
    as2Equals(as2Var("count"), as2Number(3))(tick);
    tick.op(ACTION_NOT).branchIf("kept");
    as2Do(tick, as2CallFunction("clearInterval", {as2Var("id")}));
    tick.label("kept");

    const As2Expr geom = as2Member(as2Var("flash"), "geom");
    const As2Expr point = as2NewMember(geom, "Point", {as2Number(3), as2Number(4)});
    As2Assembler first;
    first.traceText("start");
    as2SetVar(first, "c", as2New("Color", {as2Var("mc")}));
    as2Do(first, as2Call(as2Var("c"), "setRGB", {as2Number(0x336699)}));
    as2Trace(first, as2Call(as2Var("c"), "getRGB", {}));
    as2Trace(first, as2Member(point, "length"));
    as2SetVar(first, "m", as2NewMember(geom, "Matrix", {}));
    as2Do(first, as2Call(as2Var("m"), "translate", {as2Number(5), as2Number(0)}));
    as2Trace(first, as2Member(as2Call(as2Var("m"), "transformPoint", {point}), "x"));
    const As2Expr transform = as2Member(as2Var("mc"), "transform");
    as2SetMember(first, transform, "colorTransform",
                 as2NewMember(geom, "ColorTransform", {as2Number(1), as2Number(1), as2Number(1), as2Number(0.5)}));
    as2Trace(first, as2Member(as2Member(transform, "colorTransform"), "alphaMultiplier"));
    as2SetVar(first, "count", as2Number(0));
    first.defineFunction("tick", {"a", "b"}, tick);
    as2SetVar(first, "id",
              as2CallFunction("setInterval", {as2Var("tick"), as2Number(150), as2Text("x"), as2Text("y")}));
    first.end();

    SwfWriter movie;
    movie.setVersion(8);
    movie.setFrameRate(10);
    movie.setFrameCount(kFrames);
    movie.addTag(kTagDefineSprite, defineSpriteBody(1, 1, spriteTags({{kTagShowFrame, {}}, {kTagEnd, {}}})));
    movie.addTag(kTagPlaceObject2, placeNamedBody(1, 1, "mc"));
    movie.addTag(kTagDoAction, doActionBody(first.bytes()));
    movie.addShowFrame();
    for (int frame = 2; frame <= kFrames; ++frame) {
        movie.addTag(kTagDoAction, doActionBody(swftest::traceBlock("frame " + std::to_string(frame))));
        movie.addShowFrame();
    }
    movie.addEnd();
    return movie.fws();
}

typedef AbcAssembler A;

// The entry script: a Rectangle, a Dictionary keyed by it, a Timer of 50 ms that
// completes after three ticks and a Timer of 0 ms that ticks at every advance; the
// listeners trace the count and, at completion, whether the timer still reads running.
std::vector<uint8_t> as3Block() {
    AbcWriter writer;
    const int top = writer.addNamespace(AbcWriter::kPackageNamespace, "");
    auto name = [&](const char* text) { return writer.addQName(top, text); };
    auto text = [&](const char* value) { return writer.addString(value); };
    const int trace = name("trace");
    auto traceTop = [&](A& code) { code.op(A::kFindPropStrict, {trace}).op(A::kSwap).op(A::kCallPropVoid, {trace, 1}); };
    auto construct = [&](A& code, int cls, std::initializer_list<int> bytes) {
        code.op(A::kFindPropStrict, {cls});
        for (int value : bytes) code.byteOp(A::kPushByte, value);
        code.op(A::kConstructProp, {cls, int64_t(bytes.size())});
    };
    // A listener: trace(prefix + event.target.member).
    auto listener = [&](const char* prefix, const char* member) {
        const int method = writer.addMethod([] {
            AbcWriter::Method m;
            m.paramTypes = {0};
            return m;
        }());
        A code;
        code.op(A::kPushString, {text(prefix)});
        code.getLocal(1).op(A::kGetProperty, {name("target")}).op(A::kGetProperty, {name(member)});
        code.op(A::kAdd);
        traceTop(code);
        code.op(A::kReturnVoid);
        writer.addBody(code.body(method, 4, 2, 1));
        return method;
    };
    auto listen = [&](A& code, int target, const char* type, int method) {
        code.getLocal(target).op(A::kPushString, {text(type)}).op(A::kNewFunction, {method});
        code.op(A::kCallPropVoid, {name("addEventListener"), 2});
    };
    const int rectangle = writer.packageName("flash.geom", "Rectangle");
    const int dictionary = writer.packageName("flash.utils", "Dictionary");
    const int timer = writer.packageName("flash.utils", "Timer");
    const int key = writer.addMultinameL(writer.addNamespaceSet({top}));
    const int onTick = listener("tick ", "currentCount");
    const int onComplete = listener("done ", "running");
    const int onStep = listener("step ", "currentCount");

    A code;
    code.getLocal(0).op(A::kPushScope);
    code.op(A::kPushString, {text("entry")});
    traceTop(code);
    construct(code, rectangle, {0, 0, 10, 10});
    code.setLocal(1);
    code.getLocal(1).byteOp(A::kPushByte, 5).byteOp(A::kPushByte, 5).op(A::kCallProperty, {name("contains"), 2});
    traceTop(code);
    construct(code, dictionary, {});
    code.setLocal(2);
    code.getLocal(2).getLocal(1).op(A::kPushString, {text("rect")}).op(A::kSetProperty, {key});
    code.getLocal(2).getLocal(1).op(A::kGetProperty, {key});
    traceTop(code);
    construct(code, timer, {50, 3});
    code.setLocal(3);
    listen(code, 3, "timer", onTick);
    listen(code, 3, "timerComplete", onComplete);
    code.getLocal(3).op(A::kCallPropVoid, {name("start"), 0});
    construct(code, timer, {0});
    code.setLocal(3);
    listen(code, 3, "timer", onStep);
    code.getLocal(3).op(A::kCallPropVoid, {name("start"), 0});
    code.op(A::kReturnVoid);
    AbcWriter::Script script;
    script.init = writer.addMethod(AbcWriter::Method());
    writer.addBody(code.body(script.init, 8, 4, 2));
    writer.addScript(script);
    return writer.bytes();
}

std::vector<uint8_t> as3Movie() {
    SwfWriter movie;
    movie.setFrameRate(30);
    movie.setFrameCount(kFrames);
    movie.addTag(kTagFileAttributes, fileAttributesBody(0x08));
    movie.addTag(kTagDoAbc, doAbcBody(1, "main", as3Block()));
    for (int frame = 0; frame < kFrames; ++frame) movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

}  // namespace

TEST_F(GoldenMovie, ActionScript2) {
    // The interval made in frame 1 is due every second advance, and timers run before the
    // frame.
    const std::vector<std::string> expected = {
        "start",    "3368601", "5",       "8",        "0.5",     "frame 2", "tick 1xy", "frame 3", "frame 4",
        "tick 2xy", "frame 5", "frame 6", "tick 3xy", "frame 7", "frame 8", "frame 9",  "frame 10",
    };
    EXPECT_EQ(expected, play(as2Movie(), 10));
}

TEST_F(GoldenMovie, ActionScript3) {
    // Made in frame 1: the 0 ms timer steps from frame 2 on, the 50 ms one every second
    // advance from frame 3; completed, it still reads as running.
    const std::vector<std::string> expected = {
        "entry",  "true",   "rect",   "step 1", "tick 1", "step 2", "step 3", "tick 2",
        "step 4", "step 5", "tick 3", "done true", "step 6", "step 7", "step 8", "step 9",
    };
    EXPECT_EQ(expected, play(as3Movie(), 30));
}
