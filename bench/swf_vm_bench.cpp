// The ActionScript 2 interpreter next to Lua 5.2 running the same programs: a recursive
// fib(20) (a DefineFunction2 function with its parameter in a register, against a Lua
// local function), and a loop of 100,000 steps over two clip variables (against two Lua
// globals).

#include <lua5.2/lauxlib.h>
#include <lua5.2/lualib.h>

#include "bench/support/Ratio.h"
#include "swf/core/Library.h"
#include "swf/core/Stream.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"
#include "swf/vm/ActionBuffer.h"
#include "swf/vm/ActionCodes.h"
#include "tests/support/As2Assembler.h"
#include "tests/support/As2Programs.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/RecordingClip.h"
#include "tests/support/swf/SwfBytes.h"

namespace {

using namespace swf;
using testsupport::As2Assembler;
using testsupport::PushItem;

// A started library, a player, its root and a root clip to run blocks in.
struct Machine {
    Machine() {
        initialize(InitializationParameters());
        player = new Player();
        root = new Root(player.get_ptr());
        clip = new swftest::RecordingClip(player.get_ptr());
        root->setRootMovie(clip.get_ptr());
    }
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

Machine& machine() {
    static Machine* m = new Machine;
    return *m;
}

// function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }  result = fib(20);
As2Assembler fibProgram() {
    As2Assembler program;
    program.defineFunction2("fib", 1, FUNCTION2_SUPPRESS_THIS | FUNCTION2_SUPPRESS_ARGUMENTS | FUNCTION2_SUPPRESS_SUPER,
                            {{1, "n"}}, testsupport::fibonacciBody());
    program.push({"result", 20, 1, "fib"}).op(ACTION_CALL_FUNCTION).op(ACTION_SET_VARIABLE).end();
    return program;
}

// i = 0; sum = 0; while (i < 100000) { sum = sum + i; i = i + 1; }
As2Assembler loopProgram() {
    As2Assembler program;
    program.push({"i", 0}).op(ACTION_SET_VARIABLE).push({"sum", 0}).op(ACTION_SET_VARIABLE);
    program.label("test").push({"i"}).op(ACTION_GET_VARIABLE).push({100000}).op(ACTION_LESS2).op(ACTION_NOT);
    program.branchIf("done");
    program.push({"sum", "sum"}).op(ACTION_GET_VARIABLE).push({"i"}).op(ACTION_GET_VARIABLE).op(ACTION_ADD2);
    program.op(ACTION_SET_VARIABLE);
    program.push({"i", "i"}).op(ACTION_GET_VARIABLE).push({1}).op(ACTION_ADD2).op(ACTION_SET_VARIABLE);
    program.jump("test").label("done").end();
    return program;
}

const char kLuaFib[] =
    "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
    "result = fib(20)\n";
const char kLuaLoop[] =
    "i = 0; sum = 0\n"
    "while i < 100000 do sum = sum + i; i = i + 1 end\n";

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
    if (luaL_loadstring(L, source) != 0) state.SkipWithError("no chunk");
    for (auto _ : state) {
        lua_pushvalue(L, -1);
        lua_call(L, 0, 0);
    }
    lua_getglobal(L, check);
    if (lua_tonumber(L, -1) != expected) state.SkipWithError("wrong result");
    lua_close(L);
}

void BM_As2Fib(benchmark::State& state) { runAs2(state, fibProgram(), "result", 6765); }
void BM_LuaFib(benchmark::State& state) { runLua(state, kLuaFib, "result", 6765); }
void BM_As2Loop(benchmark::State& state) { runAs2(state, loopProgram(), "sum", 4999950000.0); }
void BM_LuaLoop(benchmark::State& state) { runLua(state, kLuaLoop, "sum", 4999950000.0); }

}  // namespace

BENCHMARK(BM_As2Fib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaFib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_As2Loop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaLoop)->Unit(benchmark::kMillisecond);

GC_BENCHMARK_MAIN({{"BM_As2Fib", "BM_LuaFib"}, {"BM_As2Loop", "BM_LuaLoop"}})
