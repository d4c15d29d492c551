// Assembled ActionScript 3 programs over the value classes of flash.geom and flash.net:
// Rectangle's members and methods, URLRequest's url and the transform of a clip made by
// the script.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/CxForm.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/vm/ASClass.h"
#include "tests/swf/vm/AS3ProgramFixture.h"

using namespace swf;
using swftest::AS3Program;
using swftest::Literal;
using testsupport::AbcAssembler;

namespace {

// Assembles small ActionScript programs, runs them in a player and compares what they traced with
// a list of literals in the same order. The helpers append instructions to the caller's assembler,
// so the order of helper calls is the order of execution. A constructed object stays on the
// operand stack until the test stores it in a register or consumes it, and the trace and set
// helpers then address it by register number. The code must be complete, return included, before
// it is handed over as the entry and run.
typedef AbcAssembler A;

class AS3ClassLibrary : public swftest::AS3ProgramFixture {
protected:
    // new package.name(arguments), left on the stack.
    static void construct(AS3Program& program, A& code, const char* package, const char* name,
                          const std::vector<Literal>& args) {
        // One name index serves both instructions: findpropstrict pushes the object that holds the
        // class, and constructprop looks the class up on that object. The arguments therefore go
        // between the two, first to last.
        const int cls = program.packageName(package, name);
        code.op(A::kFindPropStrict, {cls});
        for (const Literal& arg : args) program.push(code, arg);
        // The count must equal the number of values pushed above the holder; with a wrong one the
        // instruction would take an argument for the holder.
        code.op(A::kConstructProp, {cls, int64_t(args.size())});
    }
    // trace(register.name)
    static void traceMember(AS3Program& program, A& code, int reg, const char* name) {
        code.getLocal(reg).op(A::kGetProperty, {program.name(name)});
        program.trace(code);
    }
    static void setMember(AS3Program& program, A& code, int reg, const char* name, const Literal& value) {
        // setproperty pops the value and then the object beneath it, so the object goes first and
        // the stack ends as it began.
        code.getLocal(reg);
        program.push(code, value);
        code.op(A::kSetProperty, {program.name(name)});
    }
    // trace(register.method(arguments)).
    static void traceCall(AS3Program& program, A& code, int reg, const char* method, const std::vector<Literal>& args) {
        code.getLocal(reg);
        for (const Literal& arg : args) program.push(code, arg);
        // callproperty replaces the receiver and its arguments with the result, which the trace
        // then consumes.
        code.op(A::kCallProperty, {program.name(method), int64_t(args.size())});
        program.trace(code);
    }
    // trace(register.method(argument register)).
    static void traceCallWithRegister(AS3Program& program, A& code, int reg, const char* method, int argument) {
        code.getLocal(reg).getLocal(argument).op(A::kCallProperty, {program.name(method), 1});
        program.trace(code);
    }

    void expectTraced(const std::vector<Literal>& expected) {
        // A fatal assertion leaves just this helper, not the calling test, but it keeps the loop
        // from indexing past the end of the shorter list.
        ASSERT_EQ(expected.size(), traced().size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(expected[i].matches(traced()[i])) << "trace " << i + 1 << ": " << expected[i].describe()
                                                           << ", got " << tracedTexts()[i];
    }
};

Literal num(double value) { return Literal::num(value); }
Literal str(const char* text) { return Literal::str(text); }
Literal boolean(bool value) { return Literal::boolean(value); }

}  // namespace

// The traces run in three groups matching the rows of the expected list: nine member reads, then
// four contains and three intersects calls, then four sizes after the writes.
TEST_F(AS3ClassLibrary, RectangleMembersAndMethods) {
    AS3Program program;
    A code;
    // The entry method pushes its own this as the first scope, which findpropstrict searches
    // before it turns to the package.
    code.getLocal(0).op(A::kPushScope);
    construct(program, code, "flash.geom", "Rectangle", {num(10), num(20), num(30), num(40)});
    code.setLocal(1);
    // With x 10, y 20, width 30 and height 40, right is 10 + 30 = 40 and bottom is 20 + 40 = 60.
    // The name _x reads the same 10 as x.
    for (const char* name : {"x", "y", "width", "height", "right", "bottom", "left", "top", "_x"})
        traceMember(program, code, 1, name);
    traceCall(program, code, 1, "contains", {num(40), num(60)});  // the edges count
    // A lone x gives false even though 40 lies on the edge: both coordinates are required.
    traceCall(program, code, 1, "contains", {num(40)});
    // Here y is still on the bottom edge, so the half unit past 40 alone decides.
    traceCall(program, code, 1, "contains", {num(40.5), num(60)});
    // The point is the top left corner and would count, but a third argument makes the answer
    // false.
    traceCall(program, code, 1, "contains", {num(10), num(20), num(0)});
    // Touching along the right edge, one unit beyond it, and a Point.
    construct(program, code, "flash.geom", "Rectangle", {num(40), num(0), num(5), num(20)});
    code.setLocal(2);
    traceCallWithRegister(program, code, 1, "intersects", 2);
    // From 0 to 80 this one spans the whole height of the first, so the gap between 40 and 41 is
    // what separates them.
    construct(program, code, "flash.geom", "Rectangle", {num(41), num(0), num(5), num(80)});
    code.setLocal(2);
    traceCallWithRegister(program, code, 1, "intersects", 2);
    // The point lies inside the rectangle, yet the answer is false: a Point is no match for
    // intersects wherever it lies.
    construct(program, code, "flash.geom", "Point", {num(15), num(25)});
    code.setLocal(2);
    traceCallWithRegister(program, code, 1, "intersects", 2);
    // x moves the left edge alone; width moves the right one.
    setMember(program, code, 1, "x", num(0));
    // The right edge stays at 40 when the left one moves to 0, so the width grows from 30 to 40.
    traceMember(program, code, 1, "width");
    setMember(program, code, 1, "width", num(5));
    // Right is now 0 + 5 = 5.
    traceMember(program, code, 1, "right");
    setMember(program, code, 1, "bottom", num(100));
    // The top is still 20, so a bottom of 100 gives a height of 80.
    traceMember(program, code, 1, "height");
    construct(program, code, "flash.geom", "Rectangle", {});
    code.op(A::kGetProperty, {program.name("width")});
    program.trace(code);
    code.op(A::kReturnVoid);
    program.entry(code);
    run(program);
    expectTraced({num(10), num(20), num(30), num(40), num(40), num(60), num(10), num(20), num(10),
                  boolean(true), boolean(false), boolean(false), boolean(false),
                  boolean(true), boolean(false), boolean(false),
                  num(40), num(5), num(80), num(0)});
}

TEST_F(AS3ClassLibrary, URLRequestTakesOnlyStrings) {
    AS3Program program;
    A code;
    code.getLocal(0).op(A::kPushScope);
    construct(program, code, "flash.net", "URLRequest", {str("pic.png")});
    code.setLocal(1);
    traceMember(program, code, 1, "url");
    // A number is not converted to "7"; the write leaves the url empty.
    setMember(program, code, 1, "url", num(7));
    traceMember(program, code, 1, "url");
    // The name _url reaches the same string, as the next read of url shows.
    setMember(program, code, 1, "_url", str("other.swf"));
    traceMember(program, code, 1, "url");
    construct(program, code, "flash.net", "URLRequest", {num(5)});
    code.op(A::kGetProperty, {program.name("url")});
    program.trace(code);
    construct(program, code, "flash.net", "URLRequest", {});
    code.op(A::kGetProperty, {program.name("url")});
    program.trace(code);
    code.op(A::kReturnVoid);
    program.entry(code);
    run(program);
    expectTraced({str("pic.png"), str(""), str("other.swf"), str(""), str("")});

    // Without an argument the url is the empty one, not a value of the caller's below the
    // call.
    ASClass* cls = player()->getAS3Engine().findClass(String("flash.net"), String("URLRequest"), true);
    ASSERT_NE(nullptr, cls);
    smart_ptr<ASObject> request = player()->getAS3Engine().createObject(String("flash.net"), String("URLRequest"));
    ASSERT_NE(nullptr, request);
    // The constructor is called with no arguments while "stale.png" lies in the caller's part of
    // the stack. Reading a first argument without checking the count would pick that up and fail
    // the comparison below.
    swftest::callOverCallersValues(player(), cls->getConstructor(), request.get_ptr(), {ASValue("stale.png")}, {});
    EXPECT_EQ("", swftest::text(swftest::get(request.get_ptr(), "url")));
}

TEST_F(AS3ClassLibrary, AScriptMadeClipsTransform) {
    AS3Program program;
    A code;
    code.getLocal(0).op(A::kPushScope);
    construct(program, code, "flash.display", "Sprite", {});
    code.setLocal(1);
    // s.transform.colorTransform = new ColorTransform(0.5)
    code.getLocal(1).op(A::kGetProperty, {program.name("transform")});
    // The Transform stays on the stack beneath the new ColorTransform, which is the order
    // setproperty needs. The single argument is the red multiplier.
    construct(program, code, "flash.geom", "ColorTransform", {num(0.5)});
    code.op(A::kSetProperty, {program.name("colorTransform")});
    // s.transform.concatenatedColorTransform.redMultiplier
    code.getLocal(1).op(A::kGetProperty, {program.name("transform")});
    // The sprite was not added to any parent, so the concatenated value is its own 0.5.
    code.op(A::kGetProperty, {program.name("concatenatedColorTransform")});
    code.op(A::kGetProperty, {program.name("redMultiplier")});
    program.trace(code);
    // The same Transform, fresh members.
    code.getLocal(1).op(A::kGetProperty, {program.name("transform")});
    code.getLocal(1).op(A::kGetProperty, {program.name("transform")});
    // Two reads of transform compare equal because they give one object; the two reads of
    // colorTransform below give separate objects and compare unequal.
    code.op(A::kEquals);
    program.trace(code);
    code.getLocal(1).op(A::kGetProperty, {program.name("transform")}).op(A::kGetProperty, {program.name("colorTransform")});
    code.getLocal(1).op(A::kGetProperty, {program.name("transform")}).op(A::kGetProperty, {program.name("colorTransform")});
    code.op(A::kEquals);
    program.trace(code);
    // No Transform by script.
    construct(program, code, "flash.geom", "Transform", {});
    // Constructing a Transform directly leaves null on the stack.
    program.trace(code);
    // Returning the sprite, where the other programs return nothing, hands it to the test for a
    // look at its native state.
    code.getLocal(1).op(A::kReturnValue);
    program.entry(code);
    const ASValue made = run(program);
    expectTraced({num(0.5), boolean(true), boolean(false), Literal::null()});
    ASObject* clip = made.toObject();
    ASSERT_TRUE(clip && clip->is(AS_SPRITE));
    // The script's write went through the Transform to the clip's own colour matrix, not just to a
    // script object.
    EXPECT_FLOAT_EQ(0.5f, static_cast<SpriteInstance*>(clip)->getCxForm().m_[CxForm::RED][CxForm::MULT]);
}
