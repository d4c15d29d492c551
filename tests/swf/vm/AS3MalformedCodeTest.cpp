// Method bodies that break their own invariants, as a hostile or broken movie may hold:
// each ends the method with a line of the error log, without reading or writing outside
// the frame (the sanitisers watch). Bodies whose declared limits lie run all the same,
// their stacks grown, up to the interpreter's bounds.

#include <gtest/gtest.h>

#include "swf/vm/ActionRunState.h"
#include "tests/swf/vm/AS3ProgramFixture.h"

using namespace swf;
using swftest::AS3Program;
using swftest::Literal;
using testsupport::AbcAssembler;

namespace {

typedef AbcAssembler A;

// One row of the table: raw bytes of a method body and the log text they must produce. The code is
// given as bytes so that operands can be wrong or cut short. The register file has localCount + 1
// entries, register 0 being the receiver, so with localCount 2 the first bad register is 3.
struct BadBody {
    const char* what;
    std::vector<uint8_t> code;
    int localCount;
    const char* logged;
};

class AS3MalformedCode : public swftest::AS3ProgramFixture {};

}  // namespace

// Each row becomes a program of its own: the bad bytes, then a trace of "after", run as the
// script's initialiser. A row passes when its reason and the general "stopped at byte" text are
// logged and nothing was traced. The checks are EXPECTs, so one failing row does not hide the rows
// behind it.
TEST_F(AS3MalformedCode, BrokenInvariantsEndTheMethodWithALogLine) {
    const char* kStack = "too few values on the operand stack";
    const char* kRegister = "a register past the register file";
    const char* kBranch = "a branch target outside the code";
    // Besides being the expected text, this marks the rows whose code is cut at its last byte
    // further down. A row that spells the message differently would keep the appended code.
    const char* kOperand = "an operand past the end of the code";
    const char* kSlot = "a slot past the object's slots";
    const char* kScope = "a scope past the scope stack";
    // Counts and indices are written seven bits a byte, lowest first, the high bit meaning that
    // more follow: 0xC0, 0x84, 0x3D is 64 + 4 * 128 + 61 * 16384 = 1000000. Branch offsets are
    // three bytes, signed and low byte first: 0xE8, 0x03, 0x00 is 1000 and 0x9C, 0xFF, 0xFF is
    // -100. A lookupswitch holds its default offset, a case count, and one case offset more than
    // that count.
    const BadBody bodies[] = {
        {"pop of an empty stack", {A::kPop}, 2, kStack},
        {"add of one value", {A::kPushByte, 1, A::kAdd}, 2, kStack},
        {"throw of nothing", {A::kThrow}, 2, kStack},
        {"returnvalue of nothing", {A::kReturnValue}, 2, kStack},
        {"setproperty without its object", {A::kPushByte, 1, A::kSetProperty, 1}, 2, kStack},
        {"callproperty of a million arguments", {A::kPushNull, A::kCallProperty, 1, 0xC0, 0x84, 0x3D}, 2, kStack},
        {"callproperty of a negative count",
         {A::kPushNull, A::kCallProperty, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F},
         2,
         "an argument count past the operand stack"},
        {"construct of a million arguments", {A::kPushNull, A::kConstruct, 0xC0, 0x84, 0x3D}, 2, kStack},
        {"newobject of a billion pairs", {A::kNewObject, 0x80, 0x94, 0xEB, 0xDC, 0x03}, 2, kStack},
        {"getlocal past the registers", {A::kGetLocal, 3}, 2, kRegister},
        {"getlocal_3 of two registers", {A::kGetLocal3}, 1, kRegister},
        {"setlocal_2 of two registers", {A::kPushByte, 1, A::kSetLocal2}, 1, kRegister},
        {"setlocal far out", {A::kPushByte, 1, A::kSetLocal, 0xFF, 0xFF, 0x03}, 2, kRegister},
        {"kill far out", {A::kKill, 100}, 2, kRegister},
        {"inclocal_i far out", {A::kIncLocalI, 50}, 2, kRegister},
        {"hasnext2 with an object register far out", {A::kHasNext2, 90, 1}, 2, kRegister},
        {"hasnext2 with an index register far out", {A::kHasNext2, 0, 90}, 2, kRegister},
        {"getscopeobject of an empty scope stack", {A::kGetScopeObject, 0}, 2, kScope},
        {"getscopeobject past the scopes", {A::kGetLocal0, A::kPushScope, A::kGetScopeObject, 1}, 2, kScope},
        {"popscope of an empty scope stack", {A::kPopScope}, 2, "popscope on an empty scope stack"},
        {"getslot past an activation's slots", {A::kNewActivation, A::kGetSlot, 32}, 2, kSlot},
        {"setslot past an activation's slots", {A::kNewActivation, A::kPushByte, 1, A::kSetSlot, 0x80, 0x01}, 2,
         kSlot},
        {"getslot of a plain object", {A::kNewObject, 0, A::kGetSlot, 0}, 2, kSlot},
        {"jump past the end", {A::kJump, 0xE8, 0x03, 0x00}, 2, kBranch},
        {"jump before the start", {A::kJump, 0x9C, 0xFF, 0xFF}, 2, kBranch},
        {"iftrue past the end", {A::kPushTrue, A::kIfTrue, 0x00, 0x10, 0x00}, 2, kBranch},
        {"ifeq before the start", {A::kPushTrue, A::kPushTrue, A::kIfEq, 0xF0, 0xFF, 0xFF}, 2, kBranch},
        {"lookupswitch to a default past the end", {A::kPushByte, 9, A::kLookupSwitch, 0x88, 0x13, 0, 0, 0, 0, 0},
         2, kBranch},
        {"lookupswitch of a huge case count",
         {A::kPushByte, 0, A::kLookupSwitch, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x03},
         2,
         "a switch whose cases run past the end of the code"},
        {"pushbyte without its byte", {A::kPushByte}, 2, kOperand},
        {"pushstring with a cut operand", {A::kPushString, 0x80}, 2, kOperand},
        {"jump with a cut offset", {A::kJump, 0x01, 0x00}, 2, kOperand},
        {"debug with a cut operand", {A::kDebug, 1, 0x80}, 2, kOperand},
        {"newfunction past the methods", {A::kNewFunction, 99}, 2, "a method past the method table"},
        {"newclass past the classes", {A::kPushNull, A::kNewClass, 99}, 2, "a class past the class table"},
    };
    for (const BadBody& bad : bodies) {
        SCOPED_TRACE(bad.what);
        AS3Program program;
        A code;
        const int start = code.position();
        for (uint8_t byte : bad.code) code.raw({byte});
        // Code after the fault must not run.
        A::Label end = code.label();
        // The jump goes to the very next instruction, so code that survived the fault would run on
        // into the trace.
        code.branch(A::kJump, end);
        code.bind(end);
        program.push(code, Literal::str("after"));
        program.trace(code);
        code.op(A::kReturnVoid);
        std::vector<uint8_t> bytes = code.code();
        // A cut operand is cut by the end of the code, not by what the test appends.
        if (std::string(bad.logged) == kOperand) bytes.resize(size_t(start) + bad.code.size());
        testsupport::AbcWriter::Body body = code.body(program.method(), 8, bad.localCount);
        // Replaces the assembled code with the possibly shortened copy; this has to come before
        // addBody.
        body.code = bytes;
        program.writer.addBody(body);
        testsupport::AbcWriter::Script script;
        script.init = body.method;
        program.writer.addScript(script);

        // The log and the traces belong to the fixture and outlive a row. Without clearing them,
        // the "stopped at byte" line of an earlier row would satisfy the check of this one.
        m_host.clearLines();
        traced().clear();
        run(program);
        EXPECT_TRUE(logged(bad.logged)) << "expected: " << bad.logged;
        EXPECT_TRUE(logged("stopped at byte")) << bad.what;
        EXPECT_TRUE(traced().empty());
    }
}

TEST_F(AS3MalformedCode, LyingLimitsGrowTheStacks) {
    // max_stack 1 and max_scope_depth 1, but forty values and twenty scopes.
    AS3Program program;
    A code;
    code.getLocal(0).op(A::kPushScope);
    // All forty values are pushed before the first add, so the operand stack really is forty deep
    // against a declared one. The 39 adds then leave 40 * 41 / 2 = 820, which comes out right only
    // if no value was lost while the stack grew.
    for (int i = 1; i <= 40; ++i) code.byteOp(A::kPushByte, i);
    for (int i = 1; i < 40; ++i) code.op(A::kAdd);
    program.trace(code);
    for (int i = 0; i < 20; ++i) code.op(A::kNewActivation).op(A::kPushScope);
    // Scope 0 is the receiver and the activations are scopes 1 to 20, so index 20 is the
    // innermost. newcatch must find that same activation for the comparison to give true.
    code.byteOp(A::kGetScopeObject, 20).op(A::kNewCatch, {0}).op(A::kEquals);
    program.trace(code);
    code.op(A::kReturnVoid);
    const int entry = program.method();
    program.body(entry, code, 1, 1, 1);
    testsupport::AbcWriter::Script script;
    script.init = entry;
    program.writer.addScript(script);
    run(program);
    EXPECT_EQ((std::vector<std::string>{"820", "true"}), tracedTexts());
}

TEST_F(AS3MalformedCode, EndlessPushesStopAtTheStackBounds) {
    // pushtrue alone grows the operand stack. With getlocal_0 the following pushscope takes the
    // value off again, so only the scope stack grows. Either bound must be reached before the
    // instruction budget runs out, or the log would name the budget instead.
    for (int pushed : {int(A::kPushTrue), int(A::kGetLocal0)}) {
        AS3Program program;
        A code;
        A::Label loop = code.here();
        code.op(pushed);
        if (pushed == A::kGetLocal0) code.op(A::kPushScope);
        code.branch(A::kJump, loop);
        program.entry(code);
        m_host.clearLines();
        run(program);
        EXPECT_TRUE(logged(pushed == A::kPushTrue ? "the operand stack overflows" : "the scope stack overflows"));
    }
}

TEST_F(AS3MalformedCode, TheBudgetStopsAnEndlessLoop) {
    AS3Program program;
    A code;
    program.push(code, Literal::str("before"));
    program.trace(code);
    A::Label loop = code.here();
    // The jump targets itself and touches neither stack, which leaves the budget as the only thing
    // that can end the loop.
    code.branch(A::kJump, loop);
    program.entry(code);
    run(program);
    EXPECT_EQ(std::vector<std::string>{"before"}, tracedTexts());
    EXPECT_TRUE(logged("error: script stopped: more than 10000000 actions in one execution"));

    // The next top-level execution has a budget of its own.
    m_host.clearLines();
    // Both are cleared so that the checks below see the second run alone. If the spent count
    // carried over, that run would be stopped before its trace.
    traced().clear();
    AS3Program next;
    A again;
    next.push(again, Literal::str("runs again"));
    next.trace(again);
    next.entry(again);
    run(next);
    EXPECT_EQ(std::vector<std::string>{"runs again"}, tracedTexts());
    EXPECT_FALSE(logged("script stopped"));
}

// f() { this.f(); trace("never") } through callpropvoid, and g() { this.g(); this.g() }
// through callproperty.
TEST_F(AS3MalformedCode, TheCallDepthLimitStopsRunawayRecursion) {
    for (int opcode : {int(A::kCallPropVoid), int(A::kCallProperty)}) {
        SCOPED_TRACE(opcode);
        m_host.clearLines();
        traced().clear();
        AS3Program program;
        const int name = program.name("f");
        const int f = program.method();
        A body;
        body.getLocal(0).op(opcode, {name, 0});
        // callproperty leaves a result, hence the pops. The second call shows that the stop ends
        // every level: if only the deepest call ended, each of its callers would go on to a second
        // call, and the number of calls would double with each level.
        if (opcode == A::kCallProperty) body.op(A::kPop).getLocal(0).op(opcode, {name, 0}).op(A::kPop);
        program.push(body, Literal::str("never"));
        program.trace(body);
        body.op(A::kReturnVoid);
        program.body(f, body);

        A code;
        // findpropstrict searches the scope stack, so the receiver that gets the function as a
        // property must be on it before the lookup.
        code.getLocal(0).op(A::kPushScope);
        code.getLocal(0).op(A::kNewFunction, {f}).op(A::kSetProperty, {name});
        code.op(A::kFindPropStrict, {name}).op(A::kCallPropVoid, {name, 0});
        // Unlike a fault in a method body, after which the caller goes on, the depth limit ends
        // the entry code as well, so this text must not appear.
        program.push(code, Literal::str("never either"));
        program.trace(code);
        code.op(A::kReturnVoid);
        program.entry(code);
        run(program);
        EXPECT_TRUE(traced().empty());
        EXPECT_TRUE(logged("error: script stopped: calls nested deeper than 256"));
    }
}

TEST_F(AS3MalformedCode, AFaultIsLoggedOncePerExecution) {
    // A hundred calls of a method whose code pops an empty stack: each call ends, the
    // caller goes on, and the log has one line of it.
    AS3Program program;
    const int name = program.name("broken");
    const int broken = program.method();
    A body;
    body.op(A::kPop).op(A::kReturnVoid);
    program.body(broken, body);
    A code;
    code.getLocal(0).op(A::kNewFunction, {broken}).op(A::kSetProperty, {name});
    // Register 1 counts the calls from 0. The test stands at the end of the loop, so the body runs
    // for 0 to 99, a hundred times.
    code.byteOp(A::kPushByte, 0).setLocal(1);
    A::Label loop = code.here();
    code.getLocal(0).op(A::kCallPropVoid, {name, 0}).op(A::kIncLocalI, {1});
    code.getLocal(1).byteOp(A::kPushByte, 100).branch(A::kIfLt, loop);
    // Reached only if the caller carries on after each of the broken calls.
    program.push(code, Literal::str("done"));
    program.trace(code);
    code.op(A::kReturnVoid);
    program.entry(code);
    run(program);
    EXPECT_EQ(std::vector<std::string>{"done"}, tracedTexts());
    int lines = 0;
    // The comparison adds 1 for a matching line and 0 for another, so this counts fault lines
    // rather than just finding one.
    for (const std::string& line : m_host.texts()) lines += line.find("stopped at byte") != std::string::npos;
    EXPECT_EQ(1, lines);
}

TEST_F(AS3MalformedCode, DoublingATextStopsAtTheLengthLimit) {
    // s = "x"; while (true) s = s + s;
    AS3Program program;
    A code;
    program.push(code, Literal::str("x"));
    A::Label loop = code.here();
    // dup and add leave one value where there was one, so the stack stays level while the text
    // doubles: 2^n characters after n rounds. Thirty rounds would already make 2^30, far too few
    // instructions for the budget to step in first.
    code.op(A::kDup).op(A::kAdd);
    code.branch(A::kJump, loop);
    program.entry(code);
    run(program);
    EXPECT_TRUE(logged("a string past the length limit"));
}

TEST_F(AS3MalformedCode, LongCopiesCountAgainstTheBudget) {
    // A budget of 100000 and a join of two 64 KiB texts in a loop: each join costs 8192
    // of the budget (one per 16 bytes), so the loop ends after a dozen rounds, not after
    // 20000 (five instructions a round).
    ActionRunState& state = ActionRunState::current();
    // The budget is a setting of the shared run state and outlasts this test, so the old value is
    // kept and put back right after the run.
    const int64_t budget = state.getInstructionBudget();
    state.setInstructionBudget(100000);
    AS3Program program;
    A code;
    program.push(code, Literal::str(std::string(1 << 16, 'x')));
    code.setLocal(1).byteOp(A::kPushByte, 0).setLocal(2);
    A::Label loop = code.here();
    // The joined text is dropped at once and both operands stay 64 KiB, so each round costs the
    // same and the string length limit is not reached.
    code.getLocal(1).getLocal(1).op(A::kAdd).op(A::kPop).op(A::kIncLocalI, {2});
    code.getLocal(2);
    // One trace a round makes the number of traces the number of completed rounds.
    program.trace(code);
    code.branch(A::kJump, loop);
    program.entry(code);
    run(program);
    state.setInstructionBudget(budget);
    EXPECT_TRUE(logged("error: script stopped: more than 100000 actions in one execution"));
    // Twelve joins cost 12 * 8192 = 98304 and leave 1696 for the ordinary instructions; a
    // thirteenth would bring the sum to 106496, past the budget. The bounds allow one round either
    // side of twelve.
    EXPECT_LE(traced().size(), 13u);
    EXPECT_GE(traced().size(), 11u);
}
