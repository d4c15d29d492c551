// Whole ActionScript 2 programs, assembled as a compiler would emit them, run through the
// interpreter: their trace output is the transcript.

#include <gtest/gtest.h>

#include <algorithm>

#include "swf/vm/ActionCodes.h"
#include "tests/swf/vm/ActionFixture.h"

using namespace swf;
using testsupport::As2Assembler;
using testsupport::PushItem;

namespace {

// One operation over operands that `operands` pushes, with the text it must trace.
struct OperationCase {
    As2Assembler operands;
    uint8_t code;
    const char* expected;
};

As2Assembler operands(std::initializer_list<PushItem> items) {
    As2Assembler a;
    a.push(items);
    return a;
}

// An empty object literal, then the items.
As2Assembler objectThen(std::initializer_list<PushItem> items) {
    As2Assembler a;
    a.push({0}).op(ACTION_INIT_OBJECT).push(items);
    return a;
}

class ActionProgram : public swftest::ActionFixture {
protected:
    // Runs every case in one program; the transcript, and the expected one through
    // `expected`.
    std::vector<std::string> runCases(const std::vector<OperationCase>& cases, std::vector<std::string>* expected) {
        As2Assembler program;
        for (const OperationCase& row : cases) {
            program.raw(row.operands.bytes()).op(row.code).trace();
            expected->push_back(row.expected);
        }
        program.end();
        run(program);
        return traces();
    }
};

// this.<name> = <the variable named `variable`>
As2Assembler& setThisMember(As2Assembler& a, const std::string& name, const std::string& variable) {
    return a.push({"this"}).op(ACTION_GET_VARIABLE).push({name, variable}).op(ACTION_GET_VARIABLE).op(
        ACTION_SET_MEMBER);
}

// <Class>.prototype.<method> = function() { body }
As2Assembler& defineMethod(As2Assembler& a, const std::string& cls, const std::string& method,
                           const As2Assembler& body) {
    a.push({cls}).op(ACTION_GET_VARIABLE).push({"prototype"}).op(ACTION_GET_MEMBER).push({method});
    a.defineFunction("", {}, body);
    return a.op(ACTION_SET_MEMBER);
}

// trace(<variable>.<method>())
As2Assembler& traceMethodCall(As2Assembler& a, const std::string& variable, const std::string& method) {
    a.push({0, variable}).op(ACTION_GET_VARIABLE).push({method}).op(ACTION_CALL_METHOD);
    return a.trace();
}

}  // namespace

// function Shape(name) { this.name = name; }
// Shape.prototype.describe = function() { return "shape " + this.name; };
// Shape.prototype.area = function() { return 0; };
// function Square(name, side) { super(name); this.side = side; }
// Square extends Shape;
// Square.prototype.area = function() { return this.side * this.side; };
// var s = new Square("sq", 3); var p = new Shape("plain");
// trace(s.describe()); trace(s.area()); trace(p.describe()); trace(p.area());
// trace(s instanceof Square); trace(s instanceof Shape); trace(p instanceof Square);
TEST_F(ActionProgram, AClassWithAConstructorPrototypeMethodsAndASubclass) {
    As2Assembler shape;
    setThisMember(shape, "name", "name");

    As2Assembler describe;
    describe.push({"shape ", "this"}).op(ACTION_GET_VARIABLE).push({"name"}).op(ACTION_GET_MEMBER);
    describe.op(ACTION_ADD2).op(ACTION_RETURN);
    As2Assembler zero;
    zero.push({0}).op(ACTION_RETURN);

    As2Assembler square;
    // super(name): the super object called without a method name.
    square.push({"name"}).op(ACTION_GET_VARIABLE).push({1, "super"}).op(ACTION_GET_VARIABLE);
    square.push({PushItem::undefined()}).op(ACTION_CALL_METHOD).op(ACTION_POP);
    setThisMember(square, "side", "side");

    As2Assembler squareArea;
    squareArea.push({"this"}).op(ACTION_GET_VARIABLE).push({"side"}).op(ACTION_GET_MEMBER);
    squareArea.push({"this"}).op(ACTION_GET_VARIABLE).push({"side"}).op(ACTION_GET_MEMBER);
    squareArea.op(ACTION_MULTIPLY).op(ACTION_RETURN);

    As2Assembler program;
    program.defineFunction("Shape", {"name"}, shape);
    defineMethod(program, "Shape", "describe", describe);
    defineMethod(program, "Shape", "area", zero);
    program.defineFunction("Square", {"name", "side"}, square);
    program.push({"Square"}).op(ACTION_GET_VARIABLE).push({"Shape"}).op(ACTION_GET_VARIABLE).op(ACTION_EXTENDS);
    defineMethod(program, "Square", "area", squareArea);
    program.push({"s", 3, "sq", 2, "Square"}).op(ACTION_NEW_OBJECT).op(ACTION_SET_VARIABLE);
    program.push({"p", "plain", 1, "Shape"}).op(ACTION_NEW_OBJECT).op(ACTION_SET_VARIABLE);
    traceMethodCall(program, "s", "describe");
    traceMethodCall(program, "s", "area");
    traceMethodCall(program, "p", "describe");
    traceMethodCall(program, "p", "area");
    for (const char* test : {"s Square", "s Shape", "p Square"}) {
        const std::string names(test);
        program.push({names.substr(0, 1)}).op(ACTION_GET_VARIABLE);
        program.push({names.substr(2)}).op(ACTION_GET_VARIABLE).op(ACTION_INSTANCE_OF).trace();
    }
    program.end();

    run(program);
    // The whole log is the transcript: nothing but the traces.
    EXPECT_EQ((std::vector<std::string>{"shape sq\n", "9\n", "shape plain\n", "0\n", "true\n", "true\n", "false\n"}),
              m_host.texts());
    EXPECT_EQ(0, env()->getStackSize());
}

// var o = {a: 1, b: 2, c: 3}; delete o.b;
// for (var k in o) trace(k + "=" + o[k]);   (Enumerate2 over the object)
// for (var k in o) trace(k);                 (Enumerate over the variable)
TEST_F(ActionProgram, ForInListsTheMembersADeleteLeftInPlace) {
    As2Assembler program;
    program.push({"o", "a", 1, "b", 2, "c", 3, 3}).op(ACTION_INIT_OBJECT).op(ACTION_SET_VARIABLE);
    program.push({"o"}).op(ACTION_GET_VARIABLE).push({"b"}).op(ACTION_DELETE).trace();
    program.push({"o"}).op(ACTION_GET_VARIABLE).op(ACTION_ENUMERATE2);
    program.label("next").storeRegister(0).push({nullptr}).op(ACTION_EQUALS2).branchIf("done");
    program.push({PushItem::reg(0), "=", "o"}).op(ACTION_GET_VARIABLE).push({PushItem::reg(0)});
    program.op(ACTION_GET_MEMBER).op(ACTION_ADD2).op(ACTION_ADD2).trace().jump("next");
    program.label("done");
    program.push({"o"}).op(ACTION_ENUMERATE);
    program.label("again").storeRegister(0).push({nullptr}).op(ACTION_EQUALS2).branchIf("end");
    program.push({PushItem::reg(0)}).trace().jump("again");
    program.label("end").end();

    run(program);
    std::vector<std::string> lines = traces();
    ASSERT_EQ(7u, lines.size());
    EXPECT_EQ("true", lines[0]);
    std::vector<std::string> pairs(lines.begin() + 1, lines.begin() + 4);
    std::vector<std::string> names(lines.begin() + 4, lines.end());
    std::sort(pairs.begin(), pairs.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"a=1", "b=undefined", "c=3"}), pairs);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), names);
    EXPECT_EQ(0, env()->getStackSize());
}

// var o = {amount: 5};
// with (o) { trace(amount); amount = 7; extra = 1; }
// trace(o.amount); trace(o.extra); trace(extra); trace(amount);
TEST_F(ActionProgram, WithLooksUpAndWritesThroughItsObjectUntilItsBlockEnds) {
    As2Assembler program;
    program.push({"o", "amount", 5, 1}).op(ACTION_INIT_OBJECT).op(ACTION_SET_VARIABLE);
    program.push({"o"}).op(ACTION_GET_VARIABLE).with("after");
    program.push({"amount"}).op(ACTION_GET_VARIABLE).trace();
    program.push({"amount", 7}).op(ACTION_SET_VARIABLE);
    program.push({"extra", 1}).op(ACTION_SET_VARIABLE);
    program.label("after");
    for (const char* path : {"o.amount", "o.extra", "extra", "amount"})
        program.push({path}).op(ACTION_GET_VARIABLE).trace();
    program.end();

    run(program);
    // extra is not a member of o, so it lands on the clip.
    EXPECT_EQ((std::vector<std::string>{"5", "7", "undefined", "1", "undefined"}), traces());
}

// function sum(a, b) with a and b in registers 3 and 4, this in 1, arguments in 2:
//   trace(this.label); return a + b;
// var o = {label: "object"}; o.sum = sum; trace(o.sum(20, 22));
TEST_F(ActionProgram, DefineFunction2ReadsItsParametersAndThisFromRegisters) {
    As2Assembler body;
    body.push({PushItem::reg(1), "label"}).op(ACTION_GET_MEMBER).trace();
    body.push({PushItem::reg(3), PushItem::reg(4)}).op(ACTION_ADD2).op(ACTION_RETURN);

    As2Assembler program;
    program.defineFunction2("sum", 4, FUNCTION2_PRELOAD_THIS | FUNCTION2_PRELOAD_ARGUMENTS | FUNCTION2_SUPPRESS_SUPER,
                            {{3, "a"}, {4, "b"}}, body);
    program.push({"o", "label", "object", 1}).op(ACTION_INIT_OBJECT).op(ACTION_SET_VARIABLE);
    program.push({"o"}).op(ACTION_GET_VARIABLE).push({"sum", "sum"}).op(ACTION_GET_VARIABLE).op(ACTION_SET_MEMBER);
    program.push({22, 20, "o"}).op(ACTION_GET_VARIABLE).callMethod("sum", 2).trace();
    program.end();

    run(program);
    EXPECT_EQ((std::vector<std::string>{"object", "42"}), traces());
    EXPECT_EQ(0, env()->getLocalRegisters().size());
}

// var i = 0, sum = 0;
// while (i < 5) { if (i == 3) { i++; continue; } sum += i; i++; }
// trace(sum);
// do { trace(i); i--; } while (i > 3);
TEST_F(ActionProgram, LoopsBranchWithIfAndJump) {
    As2Assembler program;
    program.push({"i", 0}).op(ACTION_SET_VARIABLE).push({"sum", 0}).op(ACTION_SET_VARIABLE);
    program.label("test").push({"i"}).op(ACTION_GET_VARIABLE).push({5}).op(ACTION_LESS2).op(ACTION_NOT);
    program.branchIf("exit");
    program.push({"i"}).op(ACTION_GET_VARIABLE).push({3}).op(ACTION_EQUALS2).op(ACTION_NOT).branchIf("add");
    program.push({"i", "i"}).op(ACTION_GET_VARIABLE).op(ACTION_INCREMENT).op(ACTION_SET_VARIABLE).jump("test");
    program.label("add").push({"sum", "sum"}).op(ACTION_GET_VARIABLE).push({"i"}).op(ACTION_GET_VARIABLE);
    program.op(ACTION_ADD2).op(ACTION_SET_VARIABLE);
    program.push({"i", "i"}).op(ACTION_GET_VARIABLE).op(ACTION_INCREMENT).op(ACTION_SET_VARIABLE).jump("test");
    program.label("exit").push({"sum"}).op(ACTION_GET_VARIABLE).trace();
    program.label("body").push({"i"}).op(ACTION_GET_VARIABLE).trace();
    program.push({"i", "i"}).op(ACTION_GET_VARIABLE).op(ACTION_DECREMENT).op(ACTION_SET_VARIABLE);
    program.push({"i"}).op(ACTION_GET_VARIABLE).push({3}).op(ACTION_GREATER).branchIf("body");
    program.end();

    run(program);
    EXPECT_EQ((std::vector<std::string>{"7", "5", "4"}), traces());
}


// Each row traces the result of one action over two (or one) operands.
TEST_F(ActionProgram, ArithmeticAndComparisonOverMixedTypes) {
    const PushItem undefined = PushItem::undefined();
    const std::vector<OperationCase> cases = {
        // Add converts both sides to numbers; Add2 joins texts when either side is one.
        {operands({"1", 2}), ACTION_ADD, "3"},
        {operands({"1", 2}), ACTION_ADD2, "12"},
        {operands({1, 2}), ACTION_ADD2, "3"},
        {operands({true, 1}), ACTION_ADD2, "2"},
        {objectThen({2}), ACTION_ADD2, "NaN"},
        {operands({undefined, 1}), ACTION_ADD2, "NaN"},
        {operands({"a", undefined}), ACTION_ADD2, "aundefined"},
        {operands({nullptr, "x"}), ACTION_ADD2, "nullx"},
        {operands({5, 3}), ACTION_SUBTRACT, "2"},
        {operands({2.5, 4}), ACTION_MULTIPLY, "10"},
        {operands({1, 0}), ACTION_DIVIDE, "inf"},
        {operands({-1, 0}), ACTION_DIVIDE, "-inf"},
        {operands({0, 0}), ACTION_DIVIDE, "NaN"},
        {operands({5, 0}), ACTION_MODULO, "undefined"},
        {operands({5, -0.0}), ACTION_MODULO, "undefined"},
        {operands({-5, 3}), ACTION_MODULO, "-2"},
        {operands({5.5, 2}), ACTION_MODULO, "1.5"},
        // Less compares numbers; Less2 compares texts when the left side is one.
        {operands({"10", 9}), ACTION_LESS, "false"},
        {operands({"10", 9}), ACTION_LESS2, "true"},
        {operands({9, "10"}), ACTION_LESS2, "true"},
        {operands({undefined, 1}), ACTION_LESS, "false"},
        {operands({"b", "a"}), ACTION_GREATER, "true"},
        {operands({2, "10"}), ACTION_GREATER, "false"},
        // Equals, Equals2 and StrictEquals are one comparison, loose and not symmetric.
        {operands({1, "1"}), ACTION_EQUALS, "true"},
        {operands({1, "1"}), ACTION_EQUALS2, "true"},
        {operands({1, "1"}), ACTION_STRICT_EQUALS, "true"},
        {operands({nullptr, undefined}), ACTION_STRICT_EQUALS, "true"},
        {operands({true, 2}), ACTION_EQUALS2, "true"},
        {operands({2, true}), ACTION_EQUALS2, "false"},
        {operands({2, true}), ACTION_STRICT_EQUALS, "false"},
        {operands({"abc", "abc"}), ACTION_STRICT_EQUALS, "true"},
        {objectThen({0}), ACTION_EQUALS, "false"},
        {operands({true, false}), ACTION_AND, "false"},
        {operands({"", "x"}), ACTION_OR, "true"},
        {operands({""}), ACTION_NOT, "true"},
        // Integer conversions saturate; shift counts use their low 8 bits.
        {operands({-1.5}), ACTION_TO_INTEGER, "-2"},
        {operands({1e10}), ACTION_TO_INTEGER, "2147483647"},
        {operands({3e9, -1}), ACTION_BIT_AND, "2147483647"},
        {operands({6, 3}), ACTION_BIT_OR, "7"},
        {operands({6, 3}), ACTION_BIT_XOR, "5"},
        {operands({1, 33}), ACTION_BIT_LSHIFT, "0"},
        {operands({1, 258}), ACTION_BIT_LSHIFT, "4"},
        {operands({-8, 1}), ACTION_BIT_RSHIFT, "-4"},
        {operands({-1, 40}), ACTION_BIT_RSHIFT, "-1"},
        {operands({-1, 0}), ACTION_BIT_URSHIFT, "0"},
        {operands({4294967295.0, 0}), ACTION_BIT_URSHIFT, "-1"},
        {operands({3e9, 1}), ACTION_BIT_URSHIFT, "1500000000"},
        {operands({" 12"}), ACTION_TO_NUMBER, "12"},
        {operands({"12 "}), ACTION_TO_NUMBER, "NaN"},
        {operands({"5"}), ACTION_INCREMENT, "6"},
        {operands({1}), ACTION_TYPE_OF, "number"},
        {operands({nullptr}), ACTION_TYPE_OF, "null"},
        {objectThen({}), ACTION_TYPE_OF, "object"},
    };
    std::vector<std::string> expected;
    EXPECT_EQ(runCases(cases, &expected), expected);
}

TEST_F(ActionProgram, StringActionsCountCharactersAndCutBytes) {
    const std::vector<OperationCase> cases = {
        {operands({"h\xC3\xA9llo"}), ACTION_STRING_LENGTH, "5"},
        {operands({123}), ACTION_STRING_LENGTH, "3"},
        {operands({"hello", 2, 3}), ACTION_STRING_EXTRACT, "ell"},
        {operands({"hello", 4, 10}), ACTION_STRING_EXTRACT, "lo"},
        {operands({"hello", 0, 2}), ACTION_STRING_EXTRACT, "he"},
        {operands({"hello", 3, -1}), ACTION_STRING_EXTRACT, "llo"},
        {operands({"hello", 9, 2}), ACTION_STRING_EXTRACT, ""},
        {operands({"A"}), ACTION_CHAR_TO_ASCII, "65"},
        {operands({""}), ACTION_CHAR_TO_ASCII, "0"},
        {operands({"\xC3\xA9"}), ACTION_CHAR_TO_ASCII, "-61"},
        {operands({66}), ACTION_ASCII_TO_CHAR, "B"},
        {operands({256 + 67}), ACTION_ASCII_TO_CHAR, "C"},
        {operands({"a", "a"}), ACTION_STRING_EQUALS, "true"},
        {operands({"a", "b"}), ACTION_STRING_LESS, "true"},
        {operands({"a", "b"}), ACTION_STRING_GREATER, "false"},
        {operands({"a", 1}), ACTION_STRING_ADD, "a1"},
        {operands({1.5}), ACTION_TO_STRING, "1.5"},
        {operands({"text"}), ACTION_TYPE_OF, "string"},
    };
    std::vector<std::string> expected;
    EXPECT_EQ(runCases(cases, &expected), expected);

    // Extracting one byte of a two-byte character gives that byte alone.
    As2Assembler program;
    program.push({"result", "\xC3\xA9", 1, 1}).op(ACTION_STRING_EXTRACT).op(ACTION_SET_VARIABLE).end();
    run(program);
    EXPECT_EQ("\xC3", swftest::text(member("result")));
}
