// Objects in assembled programs: newobject, for..in and for each..in through hasnext2,
// nextname and nextvalue, property access by runtime names, activations with their slots,
// newcatch, the scope stack, newfunction and the stack and literal instructions.

#include <gtest/gtest.h>

#include <algorithm>

#include "swf/core/TypeIds.h"
#include "swf/lib/ASArray.h"
#include "swf/vm/ASClass.h"
#include "tests/swf/vm/AS3ProgramFixture.h"

using namespace swf;
using swftest::AS3Program;
using swftest::Literal;
using testsupport::AbcAssembler;

namespace {

typedef AbcAssembler A;

class AS3ObjectInstructions : public swftest::AS3ProgramFixture {
protected:
    // newobject of the pairs (name literal, value literal), left in register r.
    void makeObject(AS3Program& program, A& code, const std::vector<std::pair<Literal, Literal>>& pairs, int r) {
        for (const auto& pair : pairs) {
            program.push(code, pair.first);
            program.push(code, pair.second);
        }
        code.op(A::kNewObject, {int64_t(pairs.size())}).setLocal(r);
    }
    // The for..in loop over register 1 with the index in register 2: traces each name
    // and value, then the index register after the loop.
    void forIn(AS3Program& program, A& code) {
        code.byteOp(A::kPushByte, 0).setLocal(2);
        A::Label loop = code.here();
        A::Label done = code.label();
        code.op(A::kHasNext2, {1, 2}).branch(A::kIfFalse, done);
        code.getLocal(1).getLocal(2).op(A::kNextName);
        program.trace(code);
        code.getLocal(1).getLocal(2).op(A::kNextValue);
        program.trace(code);
        code.branch(A::kJump, loop);
        code.bind(done);
        code.getLocal(2);
        program.trace(code);
    }
};

Literal str(const char* text) { return Literal::str(text); }
Literal num(double value) { return Literal::num(value); }

}  // namespace

TEST_F(AS3ObjectInstructions, ForInVisitsEachMemberOnceAndEndsWithTheEmptyName) {
    AS3Program program;
    A code;
    code.getLocal(0).op(A::kPushScope);
    makeObject(program, code, {{str("a"), num(1)}, {str("b"), num(2)}}, 1);
    forIn(program, code);
    // An object without members, and a register without an object: no round at all.
    makeObject(program, code, {}, 1);
    forIn(program, code);
    code.byteOp(A::kPushByte, 5).setLocal(1).byteOp(A::kPushByte, 0).setLocal(2);
    code.op(A::kHasNext2, {1, 2});
    program.trace(code);
    code.op(A::kReturnVoid);
    program.entry(code, {}, 8, 3);
    run(program);

    std::vector<std::string> texts = tracedTexts();
    ASSERT_EQ(7u, texts.size());
    std::vector<std::string> pairs = {texts[0] + "=" + texts[1], texts[2] + "=" + texts[3]};
    std::sort(pairs.begin(), pairs.end());
    EXPECT_EQ((std::vector<std::string>{"a=1", "b=2"}), pairs);
    EXPECT_TRUE(traced()[4].isString());
    EXPECT_EQ("", texts[4]);
    EXPECT_EQ("", texts[5]);
    EXPECT_EQ("false", texts[6]);
}

TEST_F(AS3ObjectInstructions, ForInEndsWhenTheCurrentNameIsGone) {
    // The first member is deleted inside the loop: the next hasnext2 finds no entry of
    // that name and ends the loop, leaving the index register as it was.
    AS3Program program;
    const int runtime = program.runtimeName();
    A code;
    code.getLocal(0).op(A::kPushScope);
    makeObject(program, code, {{str("a"), num(1)}, {str("b"), num(2)}, {str("c"), num(3)}}, 1);
    code.byteOp(A::kPushByte, 0).setLocal(2);
    code.op(A::kHasNext2, {1, 2});
    program.trace(code);
    code.getLocal(2);
    program.trace(code);
    code.getLocal(1).getLocal(2).op(A::kDeleteProperty, {runtime});
    program.trace(code);
    code.op(A::kHasNext2, {1, 2});
    program.trace(code);
    code.getLocal(2);
    program.trace(code);
    code.op(A::kReturnVoid);
    program.entry(code, {}, 8, 3);
    run(program);
    const std::vector<std::string> texts = tracedTexts();
    ASSERT_EQ(5u, texts.size());
    EXPECT_EQ("true", texts[0]);
    EXPECT_TRUE(texts[1] == "a" || texts[1] == "b" || texts[1] == "c") << texts[1];
    EXPECT_EQ("true", texts[2]);
    EXPECT_EQ("false", texts[3]);
    EXPECT_EQ(texts[1], texts[4]);
}

TEST_F(AS3ObjectInstructions, NewObjectKeepsTheFirstOfARepeatedNameAndNamesOnlyByStrings) {
    AS3Program program;
    A code;
    code.getLocal(0).op(A::kPushScope);
    makeObject(program, code, {{str("a"), num(1)}, {str("a"), num(2)}, {num(5), str("unnamed")}}, 1);
    code.getLocal(1).op(A::kGetProperty, {program.name("a")});
    program.trace(code);
    code.getLocal(1).op(A::kGetProperty, {program.name("")});
    program.trace(code);
    code.getLocal(1).op(A::kGetProperty, {program.name("5")});
    program.trace(code);
    code.op(A::kReturnVoid);
    program.entry(code);
    run(program);
    EXPECT_EQ((std::vector<std::string>{"1", "unnamed", "undefined"}), tracedTexts());
}

TEST_F(AS3ObjectInstructions, RuntimeNamesReadWriteAndDelete) {
    AS3Program program;
    const int runtime = program.runtimeName();
    A code;
    code.getLocal(0).op(A::kPushScope);
    makeObject(program, code, {{str("2"), str("two")}, {str("k"), str("kay")}, {str("null"), num(0)}}, 1);
    // Reads by a number key (the key operations) and by a string key (the name).
    code.getLocal(1);
    program.push(code, num(2));
    code.op(A::kGetProperty, {runtime});
    program.trace(code);
    code.getLocal(1);
    program.push(code, str("k"));
    code.op(A::kGetProperty, {runtime});
    program.trace(code);
    // An undefined key reads nothing; on a value that is no object too.
    code.getLocal(1).op(A::kPushUndefined).op(A::kGetProperty, {runtime});
    program.trace(code);
    program.push(code, num(3));
    program.push(code, str("k"));
    code.op(A::kGetProperty, {runtime});
    program.trace(code);
    // Writes by name, by number key and by the undefined key ("undefined").
    code.getLocal(1);
    program.push(code, str("w"));
    program.push(code, num(10));
    code.op(A::kSetProperty, {runtime});
    code.getLocal(1);
    program.push(code, num(7));
    program.push(code, num(70));
    code.op(A::kSetProperty, {runtime});
    code.getLocal(1).op(A::kPushUndefined);
    program.push(code, str("u"));
    code.op(A::kSetProperty, {runtime});
    for (const char* name : {"w", "7", "undefined"}) {
        code.getLocal(1).op(A::kGetProperty, {program.name(name)});
        program.trace(code);
    }
    // A number key deletes by the multiname's own name, not the member of that number; a
    // string key deletes the member.
    code.getLocal(1);
    program.push(code, num(2));
    code.op(A::kDeleteProperty, {runtime});
    program.trace(code);
    code.getLocal(1).op(A::kGetProperty, {program.name("2")});
    program.trace(code);
    code.getLocal(1);
    program.push(code, str("2"));
    code.op(A::kDeleteProperty, {runtime});
    program.trace(code);
    code.getLocal(1).op(A::kGetProperty, {program.name("2")});
    program.trace(code);
    // An undefined key deletes by the multiname's own name too; an object key (null
    // included) goes through the key operations.
    code.getLocal(1).op(A::kPushUndefined).op(A::kDeleteProperty, {runtime});
    program.trace(code);
    code.getLocal(1).op(A::kPushNull).op(A::kDeleteProperty, {runtime});
    program.trace(code);
    code.getLocal(1).op(A::kGetProperty, {program.name("null")});
    program.trace(code);
    // A static name; and a receiver that is no object pushes false.
    code.getLocal(1).op(A::kDeleteProperty, {program.name("k")});
    program.trace(code);
    program.push(code, str("text"));
    code.op(A::kDeleteProperty, {program.name("length")});
    program.trace(code);
    code.op(A::kReturnVoid);
    program.entry(code);
    run(program);
    EXPECT_EQ((std::vector<std::string>{"two", "kay", "undefined", "undefined", "10", "70", "u", "false", "two",
                                        "true", "undefined", "false", "true", "undefined", "true", "false"}),
              tracedTexts());
}

TEST_F(AS3ObjectInstructions, ActivationsScopesAndCatchScopes) {
    AS3Program program;
    A code;
    // No scope yet: getglobalscope gives the script's global all the same (this, here),
    // which newcatch never takes: it finds no activation.
    code.op(A::kGetGlobalScope);
    program.trace(code);
    code.op(A::kNewCatch, {0});
    program.trace(code);
    code.getLocal(0).op(A::kPushScope);
    code.op(A::kNewCatch, {0});
    program.trace(code);
    // An activation has 32 slots; its slot 31 takes a value, newcatch finds it.
    code.op(A::kNewActivation).op(A::kDup).setLocal(1).op(A::kPushScope);
    code.getLocal(1);
    program.push(code, str("slot value"));
    code.op(A::kSetSlot, {31});
    code.getLocal(1).op(A::kGetSlot, {31});
    program.trace(code);
    code.op(A::kNewCatch, {0}).getLocal(1).op(A::kEquals);
    program.trace(code);
    // getslot on a value that is no object gives undefined; setslot on one is ignored.
    program.push(code, num(1));
    code.op(A::kGetSlot, {1});
    program.trace(code);
    program.push(code, num(1));
    program.push(code, num(2));
    code.op(A::kSetSlot, {1});
    // pushscope of a value that is no object leaves a null entry; getscopeobject counts
    // from the bottom.
    program.push(code, num(4));
    code.op(A::kPushScope);
    code.byteOp(A::kGetScopeObject, 2);
    program.trace(code);
    code.byteOp(A::kGetScopeObject, 0).getLocal(0).op(A::kEquals);
    program.trace(code);
    code.op(A::kGetGlobalScope).getLocal(0).op(A::kEquals);
    program.trace(code);
    code.op(A::kPopScope).op(A::kPopScope).op(A::kNewCatch, {0});
    program.trace(code);
    code.op(A::kReturnVoid);
    program.entry(code);
    run(program);
    EXPECT_EQ((std::vector<std::string>{"[object global]", "null", "null", "slot value", "true", "undefined", "null",
                                        "true", "true", "null"}),
              tracedTexts());
}

TEST_F(AS3ObjectInstructions, NewFunctionBindsRegisterZero) {
    AS3Program program;
    const int inner = program.method(1);
    {
        A code;
        code.getLocal(0).op(A::kGetProperty, {program.name("tag")}).getLocal(1).op(A::kAdd).op(A::kReturnValue);
        program.body(inner, code);
    }
    A code;
    code.getLocal(0).op(A::kPushScope);
    code.getLocal(0);
    program.push(code, str("bound "));
    code.op(A::kSetProperty, {program.name("tag")});
    code.op(A::kNewFunction, {inner}).setLocal(1);
    // Whatever this the caller gives, the method runs on register 0's object.
    code.getLocal(1).op(A::kPushNull);
    program.push(code, str("call"));
    code.op(A::kCallProperty, {program.name("call"), 2});
    program.trace(code);
    code.op(A::kReturnVoid);
    program.entry(code);
    run(program);
    EXPECT_EQ((std::vector<std::string>{"bound call"}), tracedTexts());
}

TEST_F(AS3ObjectInstructions, StackAndLiteralInstructions) {
    AS3Program program;
    const int integer = program.writer.addInt(-123456);
    A code;
    code.getLocal(0).op(A::kPushScope);
    code.byteOp(A::kPushByte, 0xFF);
    program.trace(code);
    code.op(A::kPushShort, {40000});
    program.trace(code);
    code.op(A::kPushInt, {integer});
    program.trace(code);
    code.op(A::kPushNaN);
    program.trace(code);
    program.push(code, str("first"));
    program.push(code, str("second"));
    code.op(A::kSwap);
    program.trace(code);
    code.op(A::kDup);
    program.trace(code);
    program.trace(code);
    program.push(code, str("dropped"));
    code.op(A::kPop).op(A::kPushTrue);
    code.raw({A::kDebug, 1, 0x85, 0x01, 0, 0});
    code.op(A::kDebugLine, {12}).op(A::kDebugFile, {program.string("file.as")}).op(A::kLabel);
    program.trace(code);
    code.op(A::kReturnVoid);
    program.entry(code);
    run(program);
    EXPECT_EQ((std::vector<std::string>{"-1", "40000", "-123456", "NaN", "first", "second", "second", "true"}),
              tracedTexts());
}

TEST_F(AS3ObjectInstructions, NewArrayTakesTheValuesDeepestFirst) {
    AS3Program program;
    A code;
    code.getLocal(0).op(A::kPushScope);
    program.push(code, num(1));
    program.push(code, str("two"));
    code.op(A::kPushNull).op(A::kNewArray, {3});
    program.trace(code);
    code.op(A::kNewArray, {0});
    program.trace(code);
    code.op(A::kReturnVoid);
    program.entry(code);
    run(program);
    ASSERT_EQ(2u, traced().size());
    ASObject* made = traced()[0].toObject();
    ASSERT_TRUE(made && made->is(AS_ARRAY));
    ASArray* elements = static_cast<ASArray*>(made);
    ASSERT_EQ(3, elements->size());
    EXPECT_EQ(1.0, (*elements)[0].toNumber());
    EXPECT_EQ("two", std::string((*elements)[1].toString().c_str()));
    EXPECT_TRUE((*elements)[2].isNull());
    // An array of the top-level class Array.
    EXPECT_EQ("Array", std::string(made->getClass() ? made->getClass()->getName().c_str() : ""));
    ASObject* empty = traced()[1].toObject();
    ASSERT_TRUE(empty && empty->is(AS_ARRAY));
    EXPECT_EQ(0, static_cast<ASArray*>(empty)->size());
}
