// The language built-ins as ActionScript 3 programs reach them (int, Math, String,
// Error, Array through the top-level package, a string's members), and the globals of
// script records: the entry script's variables read by a class method, a name defined by
// another record, and a catch that leaves the global alone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/swf/vm/AS3ProgramFixture.h"

using namespace swf;
using swftest::AS3Program;
using swftest::Literal;
using testsupport::AbcAssembler;
using testsupport::AbcWriter;

namespace {

typedef AbcAssembler A;

class AS3Builtins : public swftest::AS3ProgramFixture {
protected:
    // findpropstrict name; <the number>; callproperty name 1; trace
    void traceCall(AS3Program& program, A& code, const std::string& name, double argument, bool construct = false) {
        code.op(A::kFindPropStrict, {program.name(name)});
        program.push(code, Literal::num(argument));
        code.op(construct ? A::kConstructProp : A::kCallProperty, {program.name(name), 1});
        program.trace(code);
    }
    // A class of the top-level package extending Object, with the instance and static
    // traits.
    int addClass(AS3Program& program, const std::string& name, const std::vector<AbcWriter::Trait>& traits,
                 const std::vector<AbcWriter::Trait>& staticTraits = {}) {
        A init;
        init.getLocal(0).op(A::kConstructSuper, {0}).op(A::kReturnVoid);
        A nothing;
        nothing.op(A::kReturnVoid);
        AbcWriter::Instance instance;
        instance.name = program.name(name);
        instance.superName = program.name("Object");
        instance.init = program.method();
        program.body(instance.init, init);
        instance.traits = traits;
        AbcWriter::Class statics;
        statics.staticInit = program.method();
        statics.traits = staticTraits;
        program.body(statics.staticInit, nothing);
        return program.writer.addClass(instance, statics);
    }
    // Makes the class in the entry script and stores it in its global's slot of that name.
    void newClass(AS3Program& program, A& code, const std::string& name, int index) {
        code.byteOp(A::kGetScopeObject, 0);
        code.op(A::kGetLex, {program.name("Object")}).op(A::kPushScope);
        code.op(A::kGetLex, {program.name("Object")}).op(A::kNewClass, {index});
        code.op(A::kPopScope).op(A::kInitProperty, {program.name(name)});
    }
};

}  // namespace

TEST_F(AS3Builtins, TopLevelFunctionsClassesAndStrings) {
    AS3Program program;
    A code;
    code.getLocal(0).op(A::kPushScope);
    traceCall(program, code, "int", 3.9);
    traceCall(program, code, "int", -3.9);
    traceCall(program, code, "int", 3.9, true);  // new int keeps the class: no truncation
    traceCall(program, code, "uint", 3.9);       // uint stays the class
    code.op(A::kGetLex, {program.name("Math")}).op(A::kGetProperty, {program.name("PI")});
    program.trace(code);
    code.op(A::kGetLex, {program.name("Math")});
    program.push(code, Literal::num(-2.5));
    code.op(A::kCallProperty, {program.name("round"), 1});
    program.trace(code);
    code.op(A::kGetLex, {program.name("String")});
    program.push(code, Literal::num(72));
    program.push(code, Literal::num(105));
    code.op(A::kCallProperty, {program.name("fromCharCode"), 2});
    program.trace(code);
    program.push(code, Literal::str("abc"));
    code.op(A::kGetProperty, {program.name("length")});
    program.trace(code);
    code.op(A::kGetLex, {program.name("Array")}).op(A::kGetProperty, {program.name("NUMERIC")});
    program.trace(code);
    code.op(A::kReturnVoid);
    program.entry(code);
    run(program);
    EXPECT_EQ((std::vector<std::string>{"3", "-3", "3.9", "3.9", "3.1415926535898", "-2", "Hi", "3", "16"}),
              tracedTexts());
}

// try { throw new Error("boom"); } catch (e:Error) { trace(e.message); trace(e); }
TEST_F(AS3Builtins, AThrownErrorIsCaughtAsAnError) {
    AS3Program program;
    A code;
    code.getLocal(0).op(A::kPushScope);
    A::Label from = code.here();
    code.op(A::kFindPropStrict, {program.name("Error")});
    program.push(code, Literal::str("boom"));
    code.op(A::kConstructProp, {program.name("Error"), 1}).op(A::kThrow);
    A::Label to = code.here();
    A::Label handler = code.here();
    code.op(A::kDup).op(A::kGetProperty, {program.name("message")});
    program.trace(code);
    program.trace(code);
    code.op(A::kReturnVoid);
    code.exception(from, to, handler, program.name("Error"));
    program.entry(code);
    run(program);
    EXPECT_EQ((std::vector<std::string>{"boom", "[Error] boom"}), tracedTexts());
    EXPECT_TRUE(m_pending.isUndefined());
}

// var a = new Array(1 << 30); trace(a.length); a[1e9] = true; trace(a.length);
TEST_F(AS3Builtins, ArraySizesStopAtTheBound) {
    AS3Program program;
    A code;
    code.getLocal(0).op(A::kPushScope);
    code.op(A::kFindPropStrict, {program.name("Array")});
    program.push(code, Literal::num(1 << 30));
    code.op(A::kConstructProp, {program.name("Array"), 1}).setLocal(1);
    code.getLocal(1).op(A::kGetProperty, {program.name("length")});
    program.trace(code);
    code.getLocal(1);
    program.push(code, Literal::num(1e9));
    code.op(A::kPushTrue).op(A::kSetProperty, {program.runtimeName()});
    code.getLocal(1).op(A::kGetProperty, {program.name("length")});
    program.trace(code);
    code.op(A::kReturnVoid);
    program.entry(code);
    run(program);
    EXPECT_EQ((std::vector<std::string>{"0", "0"}), tracedTexts());
    EXPECT_TRUE(logged("would pass the limit of 16777216"));
}

// var counter = 42 (slot 1 of the entry script); class Reader { function read() {
// return getglobalscope's slot 1; } function byName() { return counter; } }
// trace(new Reader().read()); trace(new Reader().byName()); trace(this);
TEST_F(AS3Builtins, AClassMethodReadsTheEntryScriptsVariables) {
    AS3Program program;
    A read;
    read.op(A::kGetGlobalScope).op(A::kGetSlot, {1}).op(A::kReturnValue);
    A byName;
    byName.op(A::kGetLex, {program.name("counter")}).op(A::kReturnValue);
    const int readMethod = program.method();
    program.body(readMethod, read);
    const int byNameMethod = program.method();
    program.body(byNameMethod, byName);
    const int reader = addClass(program, "Reader",
                                {AbcWriter::method(program.name("read"), AbcWriter::kMethod, readMethod),
                                 AbcWriter::method(program.name("byName"), AbcWriter::kMethod, byNameMethod)});

    A code;
    code.getLocal(0).op(A::kPushScope);
    code.op(A::kGetGlobalScope);
    program.push(code, Literal::num(42));
    code.op(A::kSetSlot, {1});
    newClass(program, code, "Reader", reader);
    for (const char* method : {"read", "byName"}) {
        code.op(A::kFindPropStrict, {program.name("Reader")}).op(A::kConstructProp, {program.name("Reader"), 0});
        code.op(A::kCallProperty, {program.name(method), 0});
        program.trace(code);
    }
    code.getLocal(0);
    program.trace(code);
    code.op(A::kReturnVoid);
    program.entry(code, {AbcWriter::slot(program.name("counter"), 1, 0),
                         AbcWriter::classTrait(program.name("Reader"), 2, reader)});
    run(program);
    EXPECT_EQ((std::vector<std::string>{"42", "42", "[object global]"}), tracedTexts());
    EXPECT_FALSE(logged("a slot past"));
}

// Record 0: trace("record 0"); function helper() { trace("helper"); }
// Record 1, the entry: helper(); helper();
TEST_F(AS3Builtins, TheEntryCallsAFunctionOfAnotherRecordByName) {
    AS3Program program;
    A helper;
    program.traceText(helper, "helper");
    helper.op(A::kReturnVoid);
    const int helperMethod = program.method();
    program.body(helperMethod, helper);
    A first;
    first.getLocal(0).op(A::kPushScope);
    program.traceText(first, "record 0");
    first.op(A::kReturnVoid);
    program.entry(first, {AbcWriter::method(program.name("helper"), AbcWriter::kMethod, helperMethod)});

    A code;
    code.getLocal(0).op(A::kPushScope);
    for (int i = 0; i < 2; ++i)
        code.op(A::kFindPropStrict, {program.name("helper")}).op(A::kCallPropVoid, {program.name("helper"), 0});
    code.op(A::kReturnVoid);
    program.entry(code);
    run(program);
    // Record 0 initialised once, before its function is called.
    EXPECT_EQ((std::vector<std::string>{"record 0", "helper", "helper"}), tracedTexts());
    ASSERT_EQ(2, m_block->getScriptCount());
    EXPECT_STREQ("[object global]", m_block->getScriptGlobal(0, false)->toString());
}

// var kept = "kept"; try { throw "x"; } catch (e) { ... } trace(kept);
TEST_F(AS3Builtins, ACatchLeavesTheGlobalAlone) {
    AS3Program program;
    A code;
    code.getLocal(0).op(A::kPushScope);
    A::Label from = code.here();
    program.push(code, Literal::str("x"));
    code.op(A::kThrow);
    A::Label to = code.here();
    A::Label handler = code.here();
    // What a compiler emits for the catch variable: the catch scope takes slot 1.
    code.getLocal(0).op(A::kPushScope);
    code.op(A::kNewCatch, {0}).op(A::kDup).setLocal(1).op(A::kDup).op(A::kPushScope);
    code.op(A::kSwap).op(A::kSetSlot, {1}).op(A::kPopScope);
    code.op(A::kGetGlobalScope).op(A::kGetSlot, {1});
    program.trace(code);
    code.getLocal(1);
    program.trace(code);
    code.op(A::kReturnVoid);
    code.exception(from, to, handler);
    program.entry(code, {AbcWriter::slot(program.name("kept"), 1, program.name("String"), program.string("kept"),
                                         AbcWriter::kUtf8)});
    run(program);
    EXPECT_EQ((std::vector<std::string>{"kept", "null"}), tracedTexts());
}

// class Box { static var count = 7; }  Before the entry script makes Box, its global's
// slot holds the class read with the block: found there by name it is initialised, as the
// package would have it, so its static members are there. trace(Box.count)
TEST_F(AS3Builtins, AClassFoundInItsScriptsSlotIsInitialised) {
    AS3Program program;
    const int box = addClass(program, "Box", {},
                             {AbcWriter::slot(program.name("count"), 0, program.name("int"), program.number(7),
                                              AbcWriter::kDouble)});
    A code;
    code.getLocal(0).op(A::kPushScope);
    code.op(A::kGetLex, {program.name("Box")}).op(A::kGetProperty, {program.name("count")});
    program.trace(code);
    newClass(program, code, "Box", box);
    code.op(A::kReturnVoid);
    program.entry(code, {AbcWriter::classTrait(program.name("Box"), 1, box)});
    run(program);
    EXPECT_EQ((std::vector<std::string>{"7"}), tracedTexts());
}
