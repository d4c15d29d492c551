// The ActionScript 2 and 3 interpreters next to Lua 5.2 running the same programs: a
// recursive fib(20) (a DefineFunction2 function with its parameter in a register, and an
// ActionScript 3 method called on its object, against a Lua local function), and a loop
// of 100,000 steps over two clip variables (against two Lua globals) and over two
// ActionScript 3 registers (against two Lua locals).

#include <lua5.2/lauxlib.h>
#include <lua5.2/lualib.h>

#include <functional>

#include "bench/support/Ratio.h"
#include "swf/core/Library.h"
#include "swf/core/Stream.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"
#include "swf/core/ASEnvironment.h"
#include "swf/core/CallMethod.h"
#include "swf/vm/AS3Function.h"
#include "swf/vm/AS3FunctionBinding.h"
#include "swf/vm/AbcDef.h"
#include "swf/vm/ActionBuffer.h"
#include "swf/vm/ActionCodes.h"
#include "tests/support/AbcAssembler.h"
#include "tests/support/AbcWriter.h"
#include "tests/support/As2Assembler.h"
#include "tests/support/As2Programs.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/RecordingClip.h"
#include "tests/support/swf/SwfBytes.h"

namespace {

using namespace swf;
using testsupport::AbcAssembler;
using testsupport::AbcWriter;
using testsupport::As2Assembler;
using testsupport::PushItem;

// A started library, a player, its root and a root clip to run blocks in.
struct Machine {
    // The order matters: initialize() comes before any other library call, the root and the clip
    // are both built on the player, and the clip has to exist before it can become the root movie.
    Machine() {
        initialize(InitializationParameters());
        player = new Player();
        root = new Root(player.get_ptr());
        clip = new swftest::RecordingClip(player.get_ptr());
        root->setRootMovie(clip.get_ptr());
    }
    // Wraps the assembled bytes in a DoAction tag, because the buffer reads its actions from a
    // stream with an open tag. openTag() therefore has to come before read().
    ActionBuffer load(const As2Assembler& block) {
        swftest::MemoryFile file(testsupport::SwfWriter::tagBytes(testsupport::kTagDoAction, block.bytes()));
        Stream in(file.get(), false);
        in.openTag();
        ActionBuffer buffer;
        buffer.read(&in);
        return buffer;
    }
    smart_ptr<Player> player;
    smart_ptr<Root> root;
    smart_ptr<swftest::RecordingClip> clip;
};

// Made at the first call and shared by the ActionScript benchmarks, so the library starts once per
// process. It is never deleted, so no teardown runs at exit.
Machine& machine() {
    static Machine* m = new Machine;
    return *m;
}

// function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }  result = fib(20);
As2Assembler fibProgram() {
    As2Assembler program;
    // The parameter n arrives in register 1. The suppress flags spare each call the making of
    // this, arguments and super, which the body does not use.
    program.defineFunction2("fib", 1, FUNCTION2_SUPPRESS_THIS | FUNCTION2_SUPPRESS_ARGUMENTS | FUNCTION2_SUPPRESS_SUPER,
                            {{1, "n"}}, testsupport::fibonacciBody());
    // The name "result" lies lowest on the stack and waits there during the call. The call takes
    // "fib", the count 1 and the argument 20 from above it and leaves the return value, so that
    // name and value are in place for the assignment.
    program.push({"result", 20, 1, "fib"}).op(ACTION_CALL_FUNCTION).op(ACTION_SET_VARIABLE).end();
    return program;
}

// i = 0; sum = 0; while (i < 100000) { sum = sum + i; i = i + 1; }
As2Assembler loopProgram() {
    As2Assembler program;
    program.push({"i", 0}).op(ACTION_SET_VARIABLE).push({"sum", 0}).op(ACTION_SET_VARIABLE);
    // The branch is taken on true, so the comparison is inverted to leave the loop. At i = 99999
    // the test gives false and the body runs; at i = 100000 it gives true and the jump to "done"
    // is taken.
    program.label("test").push({"i"}).op(ACTION_GET_VARIABLE).push({100000}).op(ACTION_LESS2).op(ACTION_NOT);
    program.branchIf("done");
    // The name is pushed twice: the upper copy is used up by the read, the lower one stays under
    // the sum as the target of the assignment. The step of i below works the same way.
    program.push({"sum", "sum"}).op(ACTION_GET_VARIABLE).push({"i"}).op(ACTION_GET_VARIABLE).op(ACTION_ADD2);
    program.op(ACTION_SET_VARIABLE);
    program.push({"i", "i"}).op(ACTION_GET_VARIABLE).push({1}).op(ACTION_ADD2).op(ACTION_SET_VARIABLE);
    program.jump("test").label("done").end();
    return program;
}

// An ActionScript 3 block whose entry script runs `code` with registers 1 and 2 and the
// method fib(n) { return n < 2 ? n : this.fib(n - 1) + this.fib(n - 2) } as this.fib.
struct As3Program {
    // Assembles the block in memory, loads it into the shared player and prepares the object it
    // runs on. The callback writes the entry script's code; it gets the writer too, so that it can
    // add constants before the bytes are taken.
    explicit As3Program(const std::function<void(AbcWriter&, AbcAssembler&, int fibName)>& entry) {
        Machine& m = machine();
        m.player->setAS3(true);
        AbcWriter w;
        const int top = w.addNamespace(AbcWriter::kPackageNamespace, "");
        const int fibName = w.addQName(top, "fib");
        AbcWriter::Method one;
        // Type index 0 is the ABC format's "any type", so n is not converted on entry.
        one.paramTypes = {0};
        // Both methods are added before their bodies, because the bodies and the script refer to
        // them by these indices.
        const int fib = w.addMethod(one);
        const int init = w.addMethod(AbcWriter::Method());
        AbcAssembler body;
        AbcAssembler::Label recurse = body.label();
        // Branches when n < 2 does not hold. For n = 1 the code falls through and returns 1; for n
        // = 2 it goes on to the two recursive calls.
        body.getLocal(1).byteOp(AbcAssembler::kPushByte, 2).branch(AbcAssembler::kIfNlt, recurse);
        body.getLocal(1).op(AbcAssembler::kReturnValue);
        body.bind(recurse);
        // A property call takes the object and then its arguments from the stack. The result of
        // fib(n - 1) stays there while fib(n - 2) is worked out, ready for the addition.
        body.getLocal(0).getLocal(1).op(AbcAssembler::kDecrement).op(AbcAssembler::kCallProperty, {fibName, 1});
        body.getLocal(0).getLocal(1).byteOp(AbcAssembler::kPushByte, 2).op(AbcAssembler::kSubtract);
        body.op(AbcAssembler::kCallProperty, {fibName, 1}).op(AbcAssembler::kAdd).op(AbcAssembler::kReturnValue);
        // At its deepest the stack holds four values: the first result, this, n and the constant
        // 2. Two registers are in use, this and n.
        w.addBody(body.body(fib, 4, 2));
        AbcAssembler code;
        entry(w, code, fibName);
        w.addBody(code.body(init, 4, 3));
        AbcWriter::Script script;
        script.init = init;
        w.addScript(script);
        const std::vector<uint8_t> bytes = w.bytes();
        block = new abc_def(m.player.get_ptr(), String("bench"));
        // A block that fails to load is dropped, and runAs3 tests for that before it calls run().
        if (!block->read(bytes.data(), int(bytes.size()), m.player.get_ptr())) block = nullptr;
        // The method is bound to this same object and stored on it as "fib", so this.fib resolves
        // both in the entry script and in the recursion.
        self = new ASObject(m.player.get_ptr());
        if (block)
            self->setMember(StringI("fib"),
                            ASValue(new AS3FunctionBinding(m.player.get_ptr(), block->getMethod(fib), self.get_ptr())));
    }
    // Needs a loaded block. The entry script is called with no arguments and with the object
    // holding fib as its this.
    ASValue run() {
        ASEnvironment env(machine().player.get_ptr(), 0);
        return call_method(ASValue(block->getEntryScript()), &env, ASValue(self.get_ptr()), 0, 0, "<Entry Script>");
    }
    smart_ptr<abc_def> block;
    smart_ptr<ASObject> self;
};

// The result of the last run is compared after the timed loop, so the check adds nothing to the
// measurement.
void runAs3(benchmark::State& state, As3Program& program, double expected) {
    if (!program.block) {
        state.SkipWithError("block refused");
        return;
    }
    ASValue result;
    for (auto _ : state) result = program.run();
    if (result.toNumber() != expected) state.SkipWithError("wrong result");
}

// return this.fib(20)
As3Program as3Fib() {
    return As3Program([](AbcWriter&, AbcAssembler& code, int fibName) {
        code.getLocal(0).byteOp(AbcAssembler::kPushByte, 20).op(AbcAssembler::kCallProperty, {fibName, 1});
        code.op(AbcAssembler::kReturnValue);
    });
}

// var i = 0, sum = 0; while (i < 100000) { sum = sum + i; i++; } return sum;
As3Program as3Loop() {
    return As3Program([](AbcWriter& w, AbcAssembler& code, int) {
        // A pushbyte operand is a single signed byte, which cannot hold 100000, so the limit comes
        // from the block's integer pool.
        const int limit = w.addInt(100000);
        code.byteOp(AbcAssembler::kPushByte, 0).setLocal(1).byteOp(AbcAssembler::kPushByte, 0).setLocal(2);
        AbcAssembler::Label test = code.label();
        AbcAssembler::Label body = code.label();
        // The test stands at the bottom and is entered by this jump, so a step costs one
        // conditional branch and no extra jump back.
        code.branch(AbcAssembler::kJump, test);
        code.bind(body);
        // Register 1 holds the sum and register 2 holds i, which is incremented in place without
        // passing over the stack.
        code.getLocal(1).getLocal(2).op(AbcAssembler::kAdd).setLocal(1).op(AbcAssembler::kIncLocalI, {2});
        code.bind(test);
        code.getLocal(2).op(AbcAssembler::kPushInt, {limit}).branch(AbcAssembler::kIfLt, body);
        code.getLocal(1).op(AbcAssembler::kReturnValue);
    });
}

const char kLuaFib[] =
    "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
    "result = fib(20)\n";
const char kLuaLoop[] =
    "i = 0; sum = 0\n"
    "while i < 100000 do sum = sum + i; i = i + 1 end\n";
// The loop works on locals; the single global written at the end is there so that runLua can read
// the sum.
const char kLuaLocalLoop[] =
    "local i, sum = 0, 0\n"
    "while i < 100000 do sum = sum + i; i = i + 1 end\n"
    "result = sum\n";

// The block is parsed once, outside the timing. Each run sets its variables afresh on the clip, so
// repeated runs end with the same value, which is read back as a clip member.
void runAs2(benchmark::State& state, const As2Assembler& program, const char* check, double expected) {
    Machine& m = machine();
    ActionBuffer buffer = m.load(program);
    ASEnvironment* env = m.clip->getEnvironment();
    for (auto _ : state) buffer.execute(env);
    ASValue value;
    m.clip->getMember(StringI(check), &value);
    if (value.toNumber() != expected) state.SkipWithError("wrong result");
}

void runLua(benchmark::State& state, const char* source, const char* check, double expected) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // On failure the stack top is an error message and not a function; SkipWithError keeps the
    // timed loop from running and calling it.
    if (luaL_loadstring(L, source) != 0) state.SkipWithError("no chunk");
    for (auto _ : state) {
        // lua_call removes the function it calls, so a copy is pushed and the compiled chunk stays
        // on the stack for the next run.
        lua_pushvalue(L, -1);
        lua_call(L, 0, 0);
    }
    lua_getglobal(L, check);
    if (lua_tonumber(L, -1) != expected) state.SkipWithError("wrong result");
    lua_close(L);
}

void BM_As2Fib(benchmark::State& state) { runAs2(state, fibProgram(), "result", 6765); }
void BM_LuaFib(benchmark::State& state) { runLua(state, kLuaFib, "result", 6765); }
// The sum of 0 to 99999 is 100000 * 99999 / 2 = 4999950000. That is more than 32 bits hold, so an
// interpreter that wrapped its additions would fail the check.
void BM_As2Loop(benchmark::State& state) { runAs2(state, loopProgram(), "sum", 4999950000.0); }
void BM_LuaLoop(benchmark::State& state) { runLua(state, kLuaLoop, "sum", 4999950000.0); }
void BM_As3Fib(benchmark::State& state) {
    As3Program program = as3Fib();
    runAs3(state, program, 6765);
}
void BM_As3Loop(benchmark::State& state) {
    As3Program program = as3Loop();
    runAs3(state, program, 4999950000.0);
}
void BM_LuaLocalLoop(benchmark::State& state) { runLua(state, kLuaLocalLoop, "result", 4999950000.0); }

}  // namespace

BENCHMARK(BM_As2Fib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaFib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_As2Loop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_As3Fib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_As3Loop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaLocalLoop)->Unit(benchmark::kMillisecond);

// Each pair sets an ActionScript benchmark beside the Lua one that does the same work; BM_LuaFib
// serves both versions of fib.
GC_BENCHMARK_MAIN({{"BM_As2Fib", "BM_LuaFib"},
                   {"BM_As2Loop", "BM_LuaLoop"},
                   {"BM_As3Fib", "BM_LuaFib"},
                   {"BM_As3Loop", "BM_LuaLocalLoop"}})
