// Whole ActionScript 2 programs, assembled as a compiler would emit them, run through the
// interpreter: their trace output is the transcript.

#include <gtest/gtest.h>

#include "swf/vm/ActionCodes.h"
#include "tests/swf/vm/ActionFixture.h"

using namespace swf;
using testsupport::As2Assembler;
using testsupport::PushItem;

namespace {

class ActionProgram : public swftest::ActionFixture {};

// obj.name = <value of the variable or literal pushed by `value`>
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
    EXPECT_EQ((std::vector<std::string>{"shape sq", "9", "shape plain", "0", "true", "true", "false"}), traces());
    EXPECT_EQ(std::vector<std::string>{}, errors());
    EXPECT_EQ(0, env()->getStackSize());
}

