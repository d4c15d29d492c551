// The call protocol: argument positions, the two call_method forms, the environment's
// stack and the ActionScript 2 variable resolution.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/vm/ASCppFunction.h"
#include "swf/core/CallMethod.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/StaticString.h"
#include "tests/swf/core/CountingAllocator.h"
#include "tests/support/swf/PlayerFixture.h"

using namespace swf;
using swftest::CallLog;
using swftest::get;
using swftest::set;
using swftest::text;

namespace {

// Calls natives through call_method and reads and writes variables through ASEnvironment, checking
// what the callee saw and what state the environment is left in. The natives act as probes: the
// recorder stores its arguments, its this object and the stack size in the shared CallLog, and
// positionNative stores raw stack reads in positions. Values go onto an environment's stack, a
// native is called, then the probe and the stack are compared. CallLog outlives a single call, so
// SetUp resets it for each test, and a test that counts a second call from zero must reset it
// again.
class CallProtocol : public swftest::PlayerFixture {
protected:
    void SetUp() override {
        swftest::PlayerFixture::SetUp();
        CallLog::reset();
    }
    ASValue recorder() { return ASValue(new ASCppFunction(player(), &swftest::recordingNative)); }
};

std::vector<std::string> positions;

// Reads its arguments by their stack positions.
void positionNative(const FunctionCall& call) {
    // The vector outlives the call, so without this a second call would append to the earlier
    // reads.
    positions.clear();
    // firstArg is an index counted from the bottom of the stack, and later arguments lie at lower
    // indices. With under, z, y, x on the stack firstArg is 3, so the loop reads indices 3, 2 and
    // 1 and gets x, y, z. The count is fixed, so a caller has to pass three arguments.
    for (int i = 0; i < 3; ++i) positions.push_back(text(call.env->bottom(call.firstArg - i)));
}

// Leaves values on the stack and pops others: the caller must put the size back.
void messyNative(const FunctionCall& call) {
    // Nothing is popped again, so a call entered with three values on the stack returns with six.
    // That gives the by-name form something to undo.
    call.env->push(ASValue(1));
    call.env->push(ASValue(2));
    call.env->push(ASValue(3));
}

}  // namespace

TEST_F(CallProtocol, ArgumentsLieBelowFirstArgInOrder) {
    ASEnvironment env(player(), 1000);
    // A value below the arguments makes an index that is off by one visible, since "under" would
    // turn up in the results. The arguments are pushed last to first, which puts the first one on
    // top.
    env.push(ASValue("under"));
    env.push(ASValue("z"));
    env.push(ASValue("y"));
    env.push(ASValue("x"));
    ASValue function(new ASCppFunction(player(), &positionNative));
    call_method(function, &env, ASValue(), 3, env.getTopIndex(), "f");
    EXPECT_EQ((std::vector<std::string>{"x", "y", "z"}), positions);

    // The same stack serves a second call because the first native only read from it. The recorder
    // collects its arguments through the call object, so both ways of reading must agree.
    call_method(recorder(), &env, ASValue(), 3, env.getTopIndex(), "f");
    EXPECT_EQ((std::vector<std::string>{"x", "y", "z"}), CallLog::instance().args);
    EXPECT_EQ(4, env.getStackSize());  // the callee pops nothing
}

TEST_F(CallProtocol, ByNameLeavesTheStackAsItWas) {
    smart_ptr<swftest::TestClip> clip = new swftest::TestClip(player(), nullptr);
    ASEnvironment env(player(), 1000);
    env.setTarget(clip);
    // With a value already on the stack, putting the old size back can be told apart from emptying
    // the stack.
    env.push(ASValue("keep"));
    set(clip, "record", recorder());
    set(clip, "messy", ASValue(new ASCppFunction(player(), &messyNative)));

    const ASValue args[] = {ASValue("first"), ASValue("second")};
    // This form takes the arguments in reading order from an array and does the pushing and
    // popping itself, while the positional form leaves both to its caller.
    const ASValue result = call_method(&env, clip, "record", args, 2);
    EXPECT_EQ("done", text(result));
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), CallLog::instance().args);
    EXPECT_EQ(3, CallLog::instance().stackSize);  // "keep" and the two arguments
    EXPECT_EQ(clip.get_ptr(), CallLog::instance().thisObject);
    EXPECT_EQ(1, env.getStackSize());

    // The native leaves three extra values above "keep" and the two arguments. The size must drop
    // from 6 to 1, and the value that remains must be the one from before the call.
    call_method(&env, clip, "messy", args, 2);
    EXPECT_EQ(1, env.getStackSize());
    EXPECT_EQ("keep", text(env.top(0)));
}

TEST_F(CallProtocol, ByNameInActionScript3UsesTheObjectsMember) {
    // The object is never made the environment's target, so "run" can only be found by looking at
    // the object itself.
    smart_ptr<ASObject> object = new ASObject(player());
    set(object, "run", recorder());
    ASEnvironment env(player(), 1000);
    player()->setAS3(true);
    const ASValue args[] = {ASValue(7)};
    EXPECT_EQ("done", text(call_method(&env, object, "run", args, 1)));
    EXPECT_EQ(std::vector<std::string>{"7"}, CallLog::instance().args);
    // In ActionScript 2 the name is a variable of the environment, not a member.
    player()->setAS3(false);
    // The log is compared as a whole further down, so lines from the first call must not be in it.
    m_host.clearLines();
    call_method(&env, object, "run", args, 1);
    // The count is still 1 from the ActionScript 3 call, which shows that the second call reached
    // no function.
    EXPECT_EQ(1, CallLog::instance().calls);
    EXPECT_EQ(std::vector<std::string>{"error in call_method(): method 'run' is undefined\n"}, m_host.texts());
}

TEST_F(CallProtocol, CallingANonFunctionLogsTheExactLines) {
    ASEnvironment env(player(), 1000);
    // The value is there so that the last check can show a failed call leaves the stack alone.
    env.push(ASValue(1));
    m_host.clearLines();
    // A failed call returns undefined and logs one line. An undefined callee is reported as
    // undefined, while a number and a plain object are both reported as not being a function. The
    // name passed last appears in the message.
    EXPECT_TRUE(call_method(ASValue(), &env, ASValue(), 0, 0, "missing").isUndefined());
    EXPECT_TRUE(call_method(ASValue(3), &env, ASValue(), 0, 0, "three").isUndefined());
    EXPECT_TRUE(call_method(ASValue(new ASObject(player())), &env, ASValue(), 0, 0, "plain").isUndefined());
    ASSERT_EQ(3u, m_host.lines().size());
    EXPECT_EQ("error in call_method(): method 'missing' is undefined\n", m_host.lines()[0].text);
    EXPECT_EQ("error in call_method(): method 'three' is not a function\n", m_host.lines()[1].text);
    EXPECT_EQ("error in call_method(): method 'plain' is not a function\n", m_host.lines()[2].text);
    for (const auto& line : m_host.lines()) EXPECT_TRUE(line.error);
    EXPECT_EQ(1, env.getStackSize());
}

TEST_F(CallProtocol, NativeCallMethodShiftsThisAndArguments) {
    ASValue function = recorder();
    ASValue call;
    // The method is fetched from the function value as a member, then called below with that same
    // function as its this value.
    ASSERT_TRUE(function.getMember(String("call"), &call));
    smart_ptr<ASObject> receiver = new ASObject(player());
    ASEnvironment env(player(), 1000);
    // The receiver is pushed last and so is the first argument, at index 2, with 1 at index 1 and
    // 2 at index 0. The native takes the receiver as the new this value, and the function sees
    // only the remaining two arguments, 1 and 2.
    env.push(ASValue(2));
    env.push(ASValue(1));
    env.push(ASValue(receiver.get_ptr()));
    ASValue result = call_method(call, &env, function, 3, env.getTopIndex(), "call");
    EXPECT_EQ("done", text(result));
    EXPECT_EQ((std::vector<std::string>{"1", "2"}), CallLog::instance().args);
    EXPECT_EQ(receiver.get_ptr(), CallLog::instance().thisObject);

    // Without a reset the count from the first call would hide whether the next one reached the
    // function.
    CallLog::reset();
    // The three values are still on the stack, but an argument count of 0 means there is no
    // receiver. The call gives undefined and the recorder is not run, so the count decides and not
    // what happens to lie on the stack.
    EXPECT_TRUE(call_method(call, &env, function, 0, env.getTopIndex(), "call").isUndefined());
    EXPECT_EQ(0, CallLog::instance().calls);
}

TEST_F(CallProtocol, StackStorageFollowsTheCapacity) {
    {
        // The counter is declared before the environment and so is destroyed after it, which means
        // the heap block is released while the hooks are still installed. The inner scope also
        // keeps the second environment out of the count.
        swftest::CountingAllocator counter;
        ASEnvironment small(player(), 1);
        for (int i = 0; i < ASEnvironment::kInlineStackSize; ++i) small.push(ASValue(i));
        EXPECT_EQ(0, counter.allocations());
        // A ninth value moves the stack to the heap instead of writing past the buffer.
        small.push(ASValue(8));
        EXPECT_EQ(1, counter.allocations());
        // Value i was pushed at position i, so this shows that the first eight values survived the
        // move and the ninth landed behind them.
        for (int i = 0; i < 9; ++i) EXPECT_EQ(double(i), small.bottom(i).toNumber());
    }
    ASEnvironment large(player(), 1000);
    // A large requested capacity reserves nothing in advance. The storage grows on demand instead,
    // from 0 to 1 with the first push and to 3 with the second.
    EXPECT_EQ(0, large.getStack().capacity());
    large.push(ASValue(1));
    EXPECT_EQ(1, large.getStack().capacity());
    large.push(ASValue(2));
    EXPECT_EQ(3, large.getStack().capacity());
    EXPECT_EQ(2.0, large.pop().toNumber());
    EXPECT_EQ(1, large.getStackSize());
}

TEST_F(CallProtocol, ArgumentsPastTheStackReadAsUndefined) {
    ASEnvironment env(player(), 1000);
    env.push(ASValue(1));
    ASValue result;
    // The call claims five arguments, but the stack holds one value at index 0. Argument 0 reads
    // it, argument 1 would lie at index -1 and argument -3 at index 3, and both of those must give
    // undefined instead of reading outside the stack.
    const FunctionCall call(&result, nullptr, &result, &env, 5, 0, "f");
    EXPECT_EQ(1.0, call.arg(0).toNumber());
    EXPECT_TRUE(call.arg(1).isUndefined());
    EXPECT_TRUE(call.arg(-3).isUndefined());
    // Without an environment there is no stack to read, so even argument 0 is undefined.
    const FunctionCall noEnv(&result, nullptr, &result, nullptr, 1, 0, "f");
    EXPECT_TRUE(noEnv.arg(0).isUndefined());
}

TEST_F(CallProtocol, LocalsAreCaseSensitiveAndFramed) {
    ASEnvironment env(player(), 1000);
    env.addLocal(String("outer"), ASValue(1));
    env.addLocal(String(), ASValue());  // frame boundary
    // Neither name exists in this frame, so each call appends an entry. The list is then outer at
    // 0, the boundary at 1, v at 2 and V at 3.
    env.setLocal(String("v"), ASValue(1));
    env.setLocal(String("V"), ASValue(2));
    EXPECT_EQ(4, env.getLocalFrames().size());
    EXPECT_EQ(2, env.find_local(String("v"), false));
    EXPECT_EQ(3, env.find_local(String("V"), false));
    // With false the search stops at the boundary and misses index 0; with true it goes on into
    // the outer frame.
    EXPECT_EQ(-1, env.find_local(String("outer"), false));
    EXPECT_EQ(0, env.find_local(String("outer"), true));
    env.declareLocal(String("outer"));  // only in an outer frame: a new one here
    EXPECT_EQ(4, env.find_local(String("outer"), false));
    // The name is already in the current frame, so nothing is added and the size stays at 5.
    env.declareLocal(String("v"));
    EXPECT_EQ(5, env.getLocalFrames().size());
}

TEST_F(CallProtocol, PathsSplitAtTheLastColonOrDot) {
    struct Case {
        const char* path;
        bool isPath;
        const char* target;
        const char* var;
    };
    // A colon takes precedence over a dot: "p.q:r" and "a:b.c" both split at the colon, although
    // the second has a dot after it. A slash just before the colon is dropped, so "/a/:r" gives
    // "/a", unless it is the whole path, as in "/:r".
    const Case cases[] = {
        {"p.q:r", true, "p.q", "r"}, {"/:r", true, "/", "r"}, {"/a/:r", true, "/a", "r"},
        {"p.q", true, "p", "q"},     {"plain", false, "", ""}, {"a:b.c", true, "a", "b.c"},
    };
    for (const Case& c : cases) {
        String target, var;
        EXPECT_EQ(c.isPath, ASEnvironment::parsePath(String(c.path), &target, &var)) << c.path;
        // For a plain name only the return value is checked, so nothing is promised here about the
        // two outputs.
        if (!c.isPath) continue;
        EXPECT_STREQ(c.target, target.c_str()) << c.path;
        EXPECT_STREQ(c.var, var.c_str()) << c.path;
    }
}

// The resolution order of plain names and paths, from with-blocks to _global.
TEST_F(CallProtocol, VariableResolution) {
    smart_ptr<Root> root = new Root(player());
    smart_ptr<swftest::TestClip> movie = new swftest::TestClip(player(), nullptr);
    root->setRootMovie(movie);
    smart_ptr<swftest::TestClip> clip = new swftest::TestClip(player(), movie);
    set(movie, "clip", ASValue(clip.get_ptr()));
    smart_ptr<ASObject> with = new ASObject(player());
    smart_ptr<ASObject> stage = new ASObject(player());
    player()->setStage(stage);
    ASObject* global = player()->getGlobal();

    set(with, "w", ASValue("with"));
    set(clip, "t", ASValue("target"));
    set(clip, "w", ASValue("target w"));
    set(global, "g", ASValue("global"));
    set(global, "t", ASValue("global t"));
    set(movie, "r", ASValue("root r"));
    set(global, "obj", ASValue(with.get_ptr()));

    ASEnvironment env(player(), 1000);
    env.setTarget(clip);
    // The empty name separates this entry from the current frame. Reading a variable still finds
    // it, because the lookup goes on through the outer frames.
    env.addLocal(String("outerLocal"), ASValue("outer frame"));
    env.addLocal(String(), ASValue());
    env.addLocal(String("local"), ASValue("local"));
    env.addLocal(String("t"), ASValue("local t"));
    array<WithStackEntry> withStack;
    // An entry without an object must be skipped. It also puts the real object at index 1, so the
    // index reported further down cannot be right by accident.
    withStack.push_back(WithStackEntry(nullptr, 0));
    withStack.push_back(WithStackEntry(with, 10));
    const array<WithStackEntry> noWith;

    struct Case {
        const char* name;
        const array<WithStackEntry>* withs;
        const char* expected;
    };
    // The name t exists as a local, on the target and on the global object. Plain "t" finds the
    // local, while "this:t" goes straight to the target. "..:r" climbs from the clip to the movie,
    // "../clip.t" climbs and comes back down, and "obj.w" starts at a global. "LOCAL" finds
    // nothing because locals are case sensitive.
    const Case cases[] = {
        {"w", &withStack, "with"},          {"w", &noWith, "target w"},       {"local", &noWith, "local"},
        {"outerLocal", &noWith, "outer frame"}, {"t", &noWith, "local t"},    {"g", &noWith, "global"},
        {"nowhere", &noWith, "undefined"},  {"this:t", &noWith, "target"},    {"/:r", &noWith, "root r"},
        {"..:r", &noWith, "root r"},         {"../clip.t", &noWith, "target"},
        {"obj.w", &noWith, "with"},          {"LOCAL", &noWith, "undefined"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, text(env.getVariable(String(c.name), *c.withs))) << c.name;

    // Starting at -1 shows that the lookup itself wrote the position of the matching entry.
    int withIndex = -1;
    env.getVariable(String("w"), withStack, &withIndex);
    EXPECT_EQ(1, withIndex);

    EXPECT_EQ(clip.get_ptr(), env.getVariable(String("this"), noWith).toObject());
    EXPECT_EQ(movie.get_ptr(), env.getVariable(String("_root"), noWith).toObject());
    EXPECT_EQ(movie.get_ptr(), env.getVariable(String("_level0"), noWith).toObject());
    EXPECT_EQ(global, env.getVariable(String("_global"), noWith).toObject());
    EXPECT_EQ(stage.get_ptr(), env.getVariable(String("stage"), noWith).toObject());
    ASEnvironment plain(player(), 1000);
    plain.setTarget(nullptr);
    // Without a target, "this" is null and not undefined.
    const ASValue noThis = plain.getVariable(String("this"), noWith);
    EXPECT_TRUE(noThis.isNull());
}

TEST_F(CallProtocol, VariableWrites) {
    smart_ptr<swftest::TestClip> clip = new swftest::TestClip(player(), nullptr);
    smart_ptr<ASObject> with = new ASObject(player());
    set(with, "has", ASValue(0));
    ASObject* global = player()->getGlobal();
    smart_ptr<ASObject> holder = new ASObject(player());
    set(global, "holder", ASValue(holder.get_ptr()));
    array<WithStackEntry> withStack;
    withStack.push_back(WithStackEntry(with, 10));

    ASEnvironment env(player(), 1000);
    env.setTarget(clip);
    env.addLocal(String("outer"), ASValue(0));
    env.addLocal(String(), ASValue());

    // A with-object takes a write only if it already has the member: "has" goes to it, but "lacks"
    // goes to the target. "outer" updates the existing local in place, even across the frame
    // boundary.
    env.setVariable(String("has"), ASValue("to with"), withStack);
    env.setVariable(String("lacks"), ASValue("to target"), withStack);
    env.setVariable(String("outer"), ASValue("to local"), withStack);
    EXPECT_EQ("to with", text(get(with, "has")));
    EXPECT_EQ("to target", text(get(clip, "lacks")));
    EXPECT_EQ(nullptr, with->findOwnMember(StringI("lacks")));
    EXPECT_EQ("to local", text(env.getLocalFrames()[0].m_value));

    // A path write needs a display object at the path; it never falls back to _global.
    env.setVariable(String("holder.x"), ASValue(1), withStack);
    EXPECT_EQ(nullptr, holder->findOwnMember(StringI("x")));
    // The plain name does resolve, so the path write above failed because holder is not a display
    // object and not because it could not be found.
    EXPECT_EQ(holder.get_ptr(), env.getVariable(String("holder"), withStack).toObject());
    // With nothing before the dot, the write goes to the current target.
    env.setVariable(String(".y"), ASValue(2), withStack);
    EXPECT_EQ(2.0, get(clip, "y").toNumber());

    // Without a target a plain write makes a local.
    ASEnvironment loose(player(), 1000);
    loose.setVariable(String("fresh"), ASValue(3), array<WithStackEntry>());
    EXPECT_EQ(0, loose.find_local(String("fresh"), false));
}

TEST_F(CallProtocol, SetTargetTakesOnlyDisplayObjects) {
    smart_ptr<swftest::TestClip> start = new swftest::TestClip(player(), nullptr);
    smart_ptr<swftest::TestClip> child = new swftest::TestClip(player(), start);
    set(start, "child", ASValue(child.get_ptr()));
    set(start, "plain", ASValue(new ASObject(player())));
    ASEnvironment env(player(), 1000);
    env.setTarget(start);

    ASValue path("child");
    // A string is resolved as a path relative to the object passed second.
    env.setTarget(path, start);
    EXPECT_EQ(child.get_ptr(), env.get_target());
    // The target is the child at this point, so a path that finds nothing can be seen to keep it
    // instead of going back to start.
    ASValue missing("nothing");
    env.setTarget(missing, start);
    EXPECT_EQ(child.get_ptr(), env.get_target());
    ASValue empty("");
    env.setTarget(empty, start);
    EXPECT_EQ(start.get_ptr(), env.get_target());
    // The path finds a member, but a plain object cannot be a target, so the current one stays.
    ASValue plain("plain");
    env.setTarget(plain, start);
    EXPECT_EQ(start.get_ptr(), env.get_target());
    ASValue object(child.get_ptr());
    env.setTarget(object, start);
    EXPECT_EQ(child.get_ptr(), env.get_target());
}

TEST_F(CallProtocol, CollectorHooksOfAnEnvironment) {
    // The test holds its own references to these three, so their epochs can still be read after
    // the environment lets go of one.
    smart_ptr<ASObject> onStack = new ASObject(player());
    smart_ptr<ASObject> inLocal = new ASObject(player());
    smart_ptr<ASObject> inRegister = new ASObject(player());
    ASEnvironment env(player(), 1000);
    env.push(onStack.get_ptr());
    env.addLocal(String("l"), ASValue(inLocal.get_ptr()));
    env.getGlobalRegister(2) = ASValue(inRegister.get_ptr());
    // This object is held by the environment alone, which makes it the one whose epoch shows that
    // marking passes it by.
    env.getPendingValue() = ASValue(new ASObject(player()));

    player()->setAsGarbage();
    env.thisAlive();
    const int epoch = player()->getEpoch();
    EXPECT_EQ(epoch, onStack->getEpoch());
    EXPECT_EQ(epoch, inLocal->getEpoch());
    EXPECT_EQ(epoch, inRegister->getEpoch());
    EXPECT_LT(env.getPendingValue().toObject()->getEpoch(), epoch);  // not followed

    // An old epoch makes the object look unreached. clearRefs then drops the local that refers to
    // it but keeps the stack value, whose epoch is current. The pending value has an old epoch too
    // and is still left alone.
    inLocal->setEpoch(0);
    env.clearRefs(epoch);
    EXPECT_TRUE(env.getLocalFrames()[0].m_value.isUndefined());
    EXPECT_EQ(onStack.get_ptr(), env.bottom(0).toObject());
    EXPECT_NE(nullptr, env.getPendingValue().toObject());
    player()->clearGarbageWait();
}
