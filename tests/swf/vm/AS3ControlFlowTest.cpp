// Branches, lookupswitch, loops, the end of a method, unhandled opcodes, and exceptions:
// throw with its handlers, and exceptions that leave callees of callpropvoid (which reach
// the caller's handlers) and of callproperty (which are dropped).

#include <gtest/gtest.h>

#include <limits>

#include "tests/swf/vm/AS3ProgramFixture.h"

using namespace swf;
using swftest::AS3Program;
using swftest::Literal;
using testsupport::AbcAssembler;

namespace {

typedef AbcAssembler A;

// NaN makes every ordered comparison false, so it separates a branch from its negated twin: with
// NaN and 1, iflt is not taken but ifnlt is, although both 'less than' and 'greater or equal' are
// false.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Adds nothing to the fixture but a name for the group. Each test assembles bytes into an A, hands
// them to the program as its entry code, runs it and then reads what the code traced, so a wrong
// path shows as a missing, extra or misplaced text.
class AS3ControlFlow : public swftest::AS3ProgramFixture {};

}  // namespace

TEST_F(AS3ControlFlow, ALoopWithABackwardBranchAndForwardJumps) {
    AS3Program program;
    A code;
    code.getLocal(0).op(A::kPushScope);
    // Local 0 holds this, so the sum goes in local 1 and the counter in local 2. The loop adds 1
    // to 10, which gives the 55 expected below.
    code.byteOp(A::kPushByte, 0).setLocal(1);
    code.byteOp(A::kPushByte, 1).setLocal(2);
    // here() binds a label at the current position, which suits a backward branch. A forward jump
    // uses label() instead and binds it once its target has been reached.
    A::Label loop = code.here();
    code.getLocal(1).getLocal(2).op(A::kAdd).setLocal(1);
    code.op(A::kIncLocalI, {2});
    // The test comes after the increment: with the counter at 10 the branch is taken once more and
    // 10 is added, then 11 falls through. The body would therefore run once even for a limit below
    // 1.
    code.getLocal(2).byteOp(A::kPushByte, 10).branch(A::kIfLe, loop);
    code.getLocal(1);
    program.trace(code);
    A::Label skip = code.label();
    code.branch(A::kJump, skip);
    program.traceText(code, "skipped");
    code.bind(skip);
    program.traceText(code, "end");
    code.op(A::kReturnVoid);
    program.entry(code);
    run(program);
    EXPECT_EQ((std::vector<std::string>{"55", "end"}), tracedTexts());
}

TEST_F(AS3ControlFlow, ConditionalBranchesAndNaN) {
    struct Case {
        int opcode;
        Literal a;
        Literal b;
        bool taken;
    };
    const Literal one = Literal::num(1);
    const Literal two = Literal::num(2);
    const Literal nan = Literal::num(kNaN);
    // The order of the rows matters: row i traces exactly one boolean, and the checks after the
    // run match it to traced()[i] by position alone.
    const Case cases[] = {
        {A::kIfLt, one, two, true},      {A::kIfLt, two, one, false},     {A::kIfLt, nan, one, false},
        {A::kIfLe, one, one, true},      {A::kIfLe, one, nan, false},     {A::kIfGt, two, one, true},
        {A::kIfGt, nan, nan, false},     {A::kIfGe, one, one, true},      {A::kIfGe, nan, one, false},
        {A::kIfNlt, one, two, false},    {A::kIfNlt, nan, one, true},     {A::kIfNle, two, one, true},
        {A::kIfNle, one, nan, true},     {A::kIfNgt, one, two, true},     {A::kIfNgt, nan, one, true},
        {A::kIfNge, one, two, true},     {A::kIfNge, two, one, false},    {A::kIfNge, one, nan, true},
        {A::kIfEq, one, one, true},      {A::kIfEq, nan, nan, false},     {A::kIfEq, Literal::str("1"), one, true},
        {A::kIfNe, one, two, true},      {A::kIfNe, nan, nan, true},      {A::kIfNe, Literal::null(), Literal::undefined(), false},
        // The strict forms compare loosely too.
        {A::kIfStrictEq, Literal::str("1"), one, true}, {A::kIfStrictNe, Literal::str("1"), one, false},
        // Relations compare numbers, strings included.
        {A::kIfLt, Literal::str("10"), Literal::str("9"), false},
    };
    AS3Program program;
    A code;
    code.getLocal(0).op(A::kPushScope);
    for (const Case& c : cases) {
        // Fresh labels for each row, because all the rows are assembled into one method and a
        // label stands for a single position in it.
        A::Label taken = code.label();
        A::Label next = code.label();
        // The left operand is pushed first, so a row of iflt with 1 and 2 asks whether 1 < 2.
        program.push(code, c.a);
        program.push(code, c.b);
        code.branch(c.opcode, taken);
        // Falling through pushes false and jumps over the taken part, which pushes true. Both
        // paths meet at next with exactly one value added to the stack, the one the trace then
        // consumes.
        program.push(code, Literal::boolean(false));
        code.branch(A::kJump, next);
        code.bind(taken);
        program.push(code, Literal::boolean(true));
        code.bind(next);
        program.trace(code);
    }
    // iftrue and iffalse by the value model's truth: NaN is true, the empty text false.
    for (const Literal& value : {nan, Literal::str(""), Literal::num(0), Literal::null()}) {
        A::Label taken = code.label();
        A::Label next = code.label();
        program.push(code, value);
        code.branch(A::kIfTrue, taken);
        program.push(code, Literal::boolean(false));
        code.branch(A::kJump, next);
        code.bind(taken);
        program.push(code, Literal::boolean(true));
        code.bind(next);
        program.trace(code);
    }
    code.op(A::kReturnVoid);
    program.entry(code);
    run(program);

    const size_t count = sizeof cases / sizeof cases[0];
    // The 4 stands for the single-operand values traced after the table. Stopping here on a wrong
    // count keeps the indexing below within the recorded values.
    ASSERT_EQ(count + 4, traced().size());
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(cases[i].taken, traced()[i].toBool())
            << "opcode 0x" << std::hex << cases[i].opcode << " with " << cases[i].a.describe() << ", "
            << cases[i].b.describe();
    }
    EXPECT_TRUE(traced()[count].toBool());
    EXPECT_FALSE(traced()[count + 1].toBool());
    EXPECT_FALSE(traced()[count + 2].toBool());
    EXPECT_FALSE(traced()[count + 3].toBool());
}

TEST_F(AS3ControlFlow, LookupSwitchTakesACaseOrTheDefault) {
    // Three cases (a case count of 2); the offsets count from the switch's own opcode.
    const Literal indices[] = {Literal::num(0), Literal::num(1), Literal::num(2), Literal::num(3),
                               Literal::num(-1), Literal::num(2.7), Literal::num(4294967297.0),
                               Literal::str("x")};
    AS3Program program;
    A code;
    code.getLocal(0).op(A::kPushScope);
    // Each index gets a complete switch of its own, laid out one after another, so the end label
    // of one switch is where the next begins.
    for (const Literal& index : indices) {
        A::Label byDefault = code.label();
        A::Label end = code.label();
        std::vector<A::Label> cases = {code.label(), code.label(), code.label()};
        program.push(code, index);
        // The instruction is written before any of its targets is bound, so all its offsets are
        // forward ones that can be filled in only as the labels below are bound.
        code.lookupSwitch(byDefault, cases);
        for (size_t i = 0; i < cases.size(); ++i) {
            code.bind(cases[i]);
            program.traceText(code, "case " + std::to_string(i));
            // Without this jump a case would run on into the next one and trace its text too. The
            // default part needs none, since it stands last. It is reached by 3, one past the last
            // case, and by -1.
            code.branch(A::kJump, end);
        }
        code.bind(byDefault);
        program.traceText(code, "default");
        code.bind(end);
    }
    code.op(A::kReturnVoid);
    program.entry(code);
    run(program);
    // 2.7 truncates to 2; 2^32 + 1 wraps to 1; the text's NaN converts to 0.
    EXPECT_EQ((std::vector<std::string>{"case 0", "case 1", "case 2", "default", "default", "case 2", "case 1",
                                        "case 0"}),
              tracedTexts());
}

TEST_F(AS3ControlFlow, TheEndOfTheCodeAndUnhandledOpcodesEndTheMethod) {
    {
        AS3Program program;
        A code;
        program.push(code, Literal::str("no return"));
        program.entry(code);
        // The pushed text is still on the stack when the code runs out, yet it does not become the
        // result: only a return instruction hands a value over.
        EXPECT_TRUE(run(program).isUndefined());
    }
    {
        AS3Program program;
        A code;
        code.getLocal(0).op(A::kPushScope);
        program.push(code, Literal::str("kept"));
        code.op(A::kReturnValue);
        program.entry(code);
        EXPECT_EQ("kept", std::string(run(program).toString().c_str()));
    }
    {
        // call (0x41) has no handler: the method ends there with the result it had.
        AS3Program program;
        A code;
        code.getLocal(0).op(A::kPushScope);
        // The two nulls are the function and the receiver that call takes with no arguments, so
        // the stack is well formed and only the opcode itself ends the method.
        code.op(A::kPushNull).op(A::kPushNull).op(A::kCall, {0});
        program.traceText(code, "after");
        code.op(A::kReturnVoid);
        program.entry(code);
        EXPECT_TRUE(run(program).isUndefined());
        EXPECT_TRUE(logged("TODO opcode 0x41"));
        EXPECT_TRUE(traced().empty());
    }
    for (int opcode : {0x00, 0x01, 0xA9, 0xF2, 0xFF}) {
        AS3Program program;
        A code;
        // raw() writes the byte alone, with no operands and no return after it. A program for each
        // byte keeps one opcode's end from hiding the next.
        code.raw({uint8_t(opcode)});
        program.entry(code);
        run(program);
        char expected[32];
        // The log writes the opcode as two upper-case hex digits, so 0 is looked for as 0x00 and
        // 169 as 0xA9.
        std::snprintf(expected, sizeof expected, "TODO opcode 0x%02X", opcode);
        EXPECT_TRUE(logged(expected)) << expected;
    }
}

TEST_F(AS3ControlFlow, ThrowFindsTheHandlerOfItsRange) {
    AS3Program program;
    A code;
    code.getLocal(0).op(A::kPushScope);
    A::Label from = code.here();
    program.push(code, Literal::str("left on the stack"));
    program.push(code, Literal::str("boom"));
    code.op(A::kThrow);
    // The range ends right after the throw, its last instruction.
    A::Label to = code.here();
    program.traceText(code, "not reached");
    A::Label handler = code.here();
    // The handler starts with the exception alone on the stack and no scope; the
    // script's global is still the method's.
    program.trace(code);
    code.op(A::kGetGlobalScope);
    program.trace(code);
    code.op(A::kReturnVoid);
    // The table entry is added last because it needs all three labels. It names no type, and the
    // thrown string is caught by it.
    code.exception(from, to, handler);
    program.entry(code);
    run(program);
    EXPECT_EQ((std::vector<std::string>{"boom", "[object global]"}), tracedTexts());
    // Catching takes the exception out of the pending value; one left there would look like an
    // uncaught throw to whoever ran the method.
    EXPECT_TRUE(m_pending.isUndefined());
}

TEST_F(AS3ControlFlow, HandlersMatchTheTypeTheyCatch) {
    AS3Program program;
    A code;
    code.getLocal(0).op(A::kPushScope);
    A::Label from = code.here();
    program.push(code, Literal::str("a string"));
    code.op(A::kThrow);
    A::Label to = code.here();
    // This label has the same position as the end of the range. Each handler ends with its own
    // return, so the first cannot run on into the second and trace both texts.
    A::Label numbers = code.here();
    program.traceText(code, "caught as a Number");
    code.op(A::kReturnVoid);
    A::Label strings = code.here();
    program.traceText(code, "caught as a String");
    code.op(A::kReturnVoid);
    // Both entries cover the same range and the Number one is listed first. The string passes over
    // it to the second entry, which shows that the type decides and not just the order.
    code.exception(from, to, numbers, program.name("Number"));
    code.exception(from, to, strings, program.name("String"));
    program.entry(code);
    run(program);
    EXPECT_EQ((std::vector<std::string>{"caught as a String"}), tracedTexts());
}

TEST_F(AS3ControlFlow, AThrowWithoutHandlerEndsTheMethodWithThePendingValue) {
    AS3Program program;
    A code;
    code.getLocal(0).op(A::kPushScope);
    A::Label from = code.here();
    // Gives the range one instruction to cover; otherwise its start and end would coincide.
    code.op(A::kNop);
    A::Label to = code.here();
    A::Label past = code.label();
    // Steps over the handler, whose return would otherwise end the method before it reached the
    // throw.
    code.branch(A::kJump, past);
    A::Label handler = code.here();
    code.op(A::kReturnVoid);
    // The throw lies outside the only range.
    code.bind(past);
    program.push(code, Literal::str("uncaught"));
    code.op(A::kThrow);
    program.traceText(code, "not reached");
    code.exception(from, to, handler);
    program.entry(code);
    run(program);
    EXPECT_TRUE(traced().empty());
    EXPECT_EQ("uncaught", std::string(m_pending.toString().c_str()));
}

TEST_F(AS3ControlFlow, ExceptionsOfCalleesReachTheCallerOnlyThroughCallpropvoid) {
    AS3Program program;
    // Both methods get their indices before any body exists, so the code assembled below can refer
    // to them in whatever order it needs.
    const int thrower = program.method();
    const int relay = program.method();
    {
        A code;
        program.push(code, Literal::str("thrown"));
        code.op(A::kThrow);
        program.body(thrower, code);
    }
    {
        // No handler of its own: what it calls through callpropvoid passes through it.
        // Its this is the object newfunction bound it to.
        A code;
        code.getLocal(0).op(A::kCallPropVoid, {program.name("thrower"), 0});
        // This text is absent from the expected list: the exception cuts the relay short right
        // after its call.
        program.traceText(code, "relay goes on");
        code.op(A::kReturnVoid);
        program.body(relay, code);
    }
    A code;
    code.getLocal(0).op(A::kPushScope);
    // The scope object's members thrower and relay hold the two methods.
    code.op(A::kGetGlobalScope).op(A::kNewFunction, {thrower}).op(A::kSetProperty, {program.name("thrower")});
    code.op(A::kGetGlobalScope).op(A::kNewFunction, {relay}).op(A::kSetProperty, {program.name("relay")});

    // callproperty: the exception ends with the call's environment; undefined is pushed.
    A::Label from = code.here();
    // findpropstrict leaves the object that holds the name, which callproperty uses as its
    // receiver. The call lies inside the handler's range, so its exception is dropped because of
    // the opcode and not because no handler covers it.
    code.op(A::kFindPropStrict, {program.name("thrower")}).op(A::kCallProperty, {program.name("thrower"), 0});
    program.trace(code);
    program.traceText(code, "after callproperty");
    // callpropvoid, two calls deep: the caller's handler runs, the operand stack kept.
    program.push(code, Literal::str("kept"));
    code.op(A::kFindPropStrict, {program.name("relay")}).op(A::kCallPropVoid, {program.name("relay"), 0});
    A::Label to = code.here();
    program.traceText(code, "not reached");
    A::Label handler = code.here();
    // The exception lies on top and "kept" beneath it, so two traces print them in that order. A
    // throw in the method itself differs: there the handler finds the exception alone.
    program.trace(code);
    program.trace(code);
    code.op(A::kReturnVoid);
    code.exception(from, to, handler);
    program.entry(code);
    run(program);
    EXPECT_EQ((std::vector<std::string>{"undefined", "after callproperty", "thrown", "kept"}), tracedTexts());
    EXPECT_TRUE(m_pending.isUndefined());
}
