// Bytecode from a hostile or broken movie: short stacks, counts and registers out of
// range, branches out of the block, records and items cut short, endless loops and
// recursion. Each case ends the action or the run with a line of the log and leaves the
// environment usable (the sanitisers check that nothing is read outside the body).

#include <gtest/gtest.h>

#include <cstdio>

#include "swf/core/TypeIds.h"
#include "swf/lib/ASArray.h"
#include "swf/vm/ActionCodes.h"
#include "swf/vm/ExecutionLimits.h"
#include "tests/support/swf/ScopedBudget.h"
#include "tests/swf/vm/ActionFixture.h"

using namespace swf;
using swftest::text;
using testsupport::As2Assembler;
using testsupport::PushItem;

namespace {

class MalformedAction : public swftest::ActionFixture {};

}  // namespace

// Every action code on an empty stack, records with empty and one-byte payloads.
TEST_F(MalformedAction, EveryCodeSurvivesAnEmptyStackAndAnEmptyPayload) {
    for (int code = 1; code < 0x100; ++code) {
        SCOPED_TRACE(code);
        std::vector<std::vector<uint8_t>> blocks;
        if (code < 0x80) {
            blocks.push_back({static_cast<uint8_t>(code), ACTION_END});
        } else {
            blocks.push_back({static_cast<uint8_t>(code), 0, 0, ACTION_END});
            blocks.push_back({static_cast<uint8_t>(code), 1, 0, 0xFF, ACTION_END});
        }
        for (const std::vector<uint8_t>& block : blocks) {
            env()->setStackSize(0);
            env()->setTarget(m_clip.get_ptr());
            run(block);
            EXPECT_LE(env()->getStackSize(), 8);
            EXPECT_EQ(0, env()->getLocalRegisters().size());
        }
    }
}

TEST_F(MalformedAction, AShortStackGivesUndefinedOperands) {
    As2Assembler program;
    program.push({2}).op(ACTION_ADD2).trace();
    program.op(ACTION_SUBTRACT).trace();
    program.push({"x"}).op(ACTION_STRING_ADD).trace().end();
    run(program);
    EXPECT_EQ((std::vector<std::string>{"NaN", "NaN", "undefinedx"}), traces());
    // One line for the whole execution, however often it happens.
    EXPECT_EQ(std::vector<std::string>{"error: action 0x47 at 8 needs 2 values, the stack holds 1"}, errors());
    EXPECT_EQ(0, env()->getStackSize());
}

TEST_F(MalformedAction, CountsAreKeptToTheValuesOnTheStack) {
    As2Assembler record;
    record.push({"args", PushItem::reg(1)}).op(ACTION_SET_VARIABLE);
    As2Assembler program;
    program.defineFunction2("f", 2, FUNCTION2_PRELOAD_ARGUMENTS, {}, record);
    // f(a, b) with a count of 1000.
    program.push({"b", "a", 1000, "f"}).op(ACTION_CALL_FUNCTION).op(ACTION_POP);
    // [x, y] with a count of 99, {k: v} with a count of 50, and a negative count.
    program.push({"y", "x", 99}).op(ACTION_INIT_ARRAY).storeRegister(0).op(ACTION_POP);
    program.push({"object", "k", "v", 50}).op(ACTION_INIT_OBJECT).op(ACTION_SET_VARIABLE);
    program.push({"none", -5}).op(ACTION_INIT_OBJECT).op(ACTION_SET_VARIABLE);
    program.end();
    run(program);

    ASObject* args = member("args").toObject();
    ASSERT_TRUE(args && args->is(AS_ARRAY));
    EXPECT_EQ(2, static_cast<ASArray*>(args)->size());
    ASObject* array = env()->getGlobalRegister(0).toObject();
    ASSERT_TRUE(array && array->is(AS_ARRAY));
    ASSERT_EQ(2, static_cast<ASArray*>(array)->size());
    EXPECT_EQ("x", text((*static_cast<ASArray*>(array))[0]));
    ASObject* object = member("object").toObject();
    ASSERT_NE(nullptr, object);
    EXPECT_EQ("v", text(swftest::get(object, "k")));
    EXPECT_NE(nullptr, member("none").toObject());
    EXPECT_TRUE(logged("asks for 1000 values, the stack holds 2"));
    EXPECT_EQ(0, env()->getStackSize());
}

TEST_F(MalformedAction, RegistersOutsideTheirWindow) {
    As2Assembler inner;
    inner.push({PushItem::reg(2)}).trace();  // register 2 belongs to the caller
    inner.push({"stored"}).storeRegister(200).op(ACTION_POP);
    inner.push({PushItem::reg(200)}).trace();
    As2Assembler outer;
    outer.push({"outer's"}).storeRegister(2).op(ACTION_POP);
    outer.push({0, "inner"}).op(ACTION_CALL_FUNCTION).op(ACTION_POP);
    As2Assembler program;
    program.defineFunction2("inner", 1, 0, {}, inner);
    program.defineFunction2("outer", 2, 0, {}, outer);
    program.push({0, "outer"}).op(ACTION_CALL_FUNCTION).op(ACTION_POP);
    program.push({PushItem::reg(200)}).trace().end();
    run(program);
    EXPECT_EQ((std::vector<std::string>{"undefined", "undefined", "undefined"}), traces());
    EXPECT_TRUE(logged("push register[2] -- register out of bounds!"));
    EXPECT_TRUE(logged("store_register[200] -- register out of bounds!"));
    EXPECT_TRUE(logged("push register[200] -- register out of bounds!"));
    EXPECT_EQ(0, env()->getLocalRegisters().size());
}

TEST_F(MalformedAction, BranchesOutOfTheirRangeEndIt) {
    As2Assembler before;
    before.traceText("first").record(ACTION_JUMP, {0x9C, 0xFF}).traceText("never").end();
    run(before);
    EXPECT_EQ(std::vector<std::string>{"first"}, traces());
    EXPECT_TRUE(logged("error: branch at 11 to offset -84 -- this section starts at 0"));

    m_host.clearLines();
    As2Assembler beyond;
    beyond.push({true}).record(ACTION_IF, {0x00, 0x10}).traceText("never").end();
    run(beyond);
    EXPECT_TRUE(traces().empty());
    EXPECT_TRUE(logged("branch to offset 4106 -- this section only runs to"));

    // A function's branch may not leave the function either.
    m_host.clearLines();
    As2Assembler body;
    body.record(ACTION_JUMP, {0xF0, 0xFF});
    As2Assembler program;
    program.defineFunction("f", {}, body).traceText("defined");
    program.callFunction("f").op(ACTION_POP).traceText("after").end();
    run(program);
    EXPECT_EQ((std::vector<std::string>{"defined", "after"}), traces());
    EXPECT_TRUE(logged("this section starts at"));
}

TEST_F(MalformedAction, RecordsAndItemsCutShort) {
    // A float item with two of its four bytes, a text without its zero byte, a reference
    // item past the dictionary.
    for (const std::vector<uint8_t>& push :
         {std::vector<uint8_t>{PUSH_FLOAT, 1, 2}, std::vector<uint8_t>{PUSH_STRING, 'a', 'b'},
          std::vector<uint8_t>{PUSH_DICTIONARY_REFERENCE, 9, 0}, std::vector<uint8_t>{PUSH_DOUBLE, 0, 0, 0}}) {
        As2Assembler program;
        program.record(ACTION_PUSH, push).traceText("after").end();
        run(program);
    }
    EXPECT_EQ((std::vector<std::string>{"after", "after", "after", "after"}), traces());
    EXPECT_TRUE(logged("error: push item of type 1 at 3 runs past the end of its action"));
    EXPECT_TRUE(logged("error: push item of type 0 at 3 runs past the end of its action"));
    EXPECT_TRUE(logged("error: push item at 3 names dictionary entry 9 of 0"));

    // A function definition without its code size, and one whose code runs past the block.
    m_host.clearLines();
    As2Assembler program;
    program.record(ACTION_DEFINE_FUNCTION, {'f', 0, 0, 0});
    program.record(ACTION_DEFINE_FUNCTION, {'g', 0, 0, 0, 0x00, 0x10}).end();
    run(program);
    As2Assembler call;
    call.callFunction("g").end();
    run(call);
    EXPECT_TRUE(logged("error: function definition at 0 is cut short"));
    EXPECT_TRUE(logged("runs past its block of"));
    EXPECT_TRUE(member("f").isUndefined());
}

TEST_F(MalformedAction, CallsAndExtendsOnValuesThatAreNoObjects) {
    As2Assembler program;
    program.push({0, 5, PushItem::undefined()}).op(ACTION_CALL_METHOD).trace();
    program.push({0, "nothing"}).op(ACTION_NEW_OBJECT).trace();
    program.push({0, nullptr, "missing"}).op(ACTION_NEW_METHOD).trace();
    program.push({0, 7, "method"}).op(ACTION_CALL_METHOD).trace();
    program.end();
    run(program);
    EXPECT_EQ((std::vector<std::string>{"undefined", "undefined", "null", "undefined"}), traces());
    EXPECT_TRUE(logged("error: CallMethod at 14 without a method name on a value that is no object"));
    EXPECT_TRUE(logged("can't create object with unknown class 'nothing'"));
    EXPECT_TRUE(logged("error: can't find method method"));
    EXPECT_EQ(0, env()->getStackSize());

    As2Assembler extends;
    extends.push({3, "text"}).op(ACTION_EXTENDS).end();
    run(extends);
    EXPECT_TRUE(logged("error: Extends at 14 needs two objects"));
    EXPECT_EQ(0, env()->getStackSize());
}

// while (true) {} is stopped by the instruction budget.
TEST_F(MalformedAction, TheBudgetStopsAnEndlessLoop) {
    As2Assembler program;
    program.traceText("before").label("loop").jump("loop").end();
    run(program);
    EXPECT_EQ(std::vector<std::string>{"before"}, traces());
    EXPECT_TRUE(logged("error: script stopped: more than 10000000 actions in one execution"));

    // The next execution has a budget of its own.
    m_host.clearLines();
    As2Assembler next;
    next.traceText("runs again").end();
    run(next);
    EXPECT_EQ(std::vector<std::string>{"runs again"}, traces());
}

// while (true) o = {n: o};  stopped by the budget after each action of its loop in turn:
// what the cut iteration had pushed goes, what lay below the run stays.
TEST_F(MalformedAction, AStoppedExecutionLeavesTheStackAsItFoundIt) {
    swftest::ScopedBudget budget(0);
    As2Assembler program;
    program.label("loop").push({"o", "n", "o"}).op(ACTION_GET_VARIABLE).push({1}).op(ACTION_INIT_OBJECT);
    program.op(ACTION_SET_VARIABLE).jump("loop").end();
    for (int extra = 0; extra < 6; ++extra) {
        SCOPED_TRACE(extra);
        budget.set(600 + extra);
        m_host.clearLines();
        env()->setStackSize(0);
        env()->push(ASValue(1.5));
        run(program);
        EXPECT_TRUE(logged("error: script stopped: more than"));
        ASSERT_EQ(1, env()->getStackSize());
        EXPECT_EQ("1.5", text(env()->bottom(0)));
    }
}

// s = "ab"; while (true) s = s + s;  with Add2 and with StringAdd: the text stops growing
// at the length limit (its copies were charged to the budget on the way) and the run ends.
TEST_F(MalformedAction, DoublingATextStopsAtTheLengthLimit) {
    for (uint8_t join : {uint8_t(ACTION_ADD2), uint8_t(ACTION_STRING_ADD)}) {
        SCOPED_TRACE(int(join));
        m_host.clearLines();
        As2Assembler program;
        program.push({"s", "ab"}).op(ACTION_SET_VARIABLE).label("loop");
        program.push({"s", "s"}).op(ACTION_GET_VARIABLE).push({"s"}).op(ACTION_GET_VARIABLE).op(join);
        program.op(ACTION_SET_VARIABLE).jump("loop").traceText("never").end();
        run(program);
        EXPECT_TRUE(traces().empty());
        char line[128];
        std::snprintf(line, sizeof line, "would make a text of %d bytes, past the limit of %d", 2 * kScriptStringLengthLimit,
                      kScriptStringLengthLimit);
        EXPECT_TRUE(logged(line)) << line;
    }
}

// function f() { f(); }  and  function g() { g(); g(); }
TEST_F(MalformedAction, TheCallDepthLimitStopsRunawayRecursion) {
    for (const char* name : {"f", "g"}) {
        SCOPED_TRACE(name);
        m_host.clearLines();
        As2Assembler body;
        body.callFunction(name).op(ACTION_POP);
        if (std::string(name) == "g") body.callFunction(name).op(ACTION_POP);
        body.traceText("never");
        As2Assembler program;
        program.defineFunction(name, {}, body).callFunction(name).op(ACTION_POP).traceText("never either").end();
        run(program);
        EXPECT_TRUE(traces().empty());
        EXPECT_TRUE(logged("error: script stopped: calls nested deeper than 256"));
        // Every call took its frame and registers down on the way out.
        EXPECT_EQ(0, env()->getLocalFrames().size());
        EXPECT_EQ(0, env()->getLocalRegisters().size());
    }
    static_assert(kScriptCallDepthLimit == 256, "the message above names the limit");
}
