// Script function objects: the activation a call builds (parameters, this, arguments,
// super and the DefineFunction2 registers), what it takes down again, and "call".

#include <gtest/gtest.h>

#include "swf/core/CallMethod.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASArray.h"
#include "swf/vm/ASScriptFunction.h"
#include "swf/vm/ActionCodes.h"
#include "tests/support/As2Programs.h"
#include "tests/swf/vm/ActionFixture.h"

using namespace swf;
using swftest::text;
using testsupport::As2Assembler;
using testsupport::Function2Param;
using testsupport::PushItem;

namespace {

class ScriptFunction : public swftest::ActionFixture {
protected:
    // Runs `program`, which defines a function named "f" on the clip, and returns it.
    ASScriptFunction* define(As2Assembler program) {
        run(program.end());
        ASObject* object = member("f").toObject();
        return object && object->is(AS_S_FUNCTION) ? static_cast<ASScriptFunction*>(object) : nullptr;
    }

    // o.f(7, 8, 9) with o a fresh object that holds f.
    ASObject* callOnObject() {
        As2Assembler program;
        program.push({"o", 0}).op(ACTION_INIT_OBJECT).op(ACTION_SET_VARIABLE);
        program.push({"o"}).op(ACTION_GET_VARIABLE).push({"f", "f"}).op(ACTION_GET_VARIABLE).op(ACTION_SET_MEMBER);
        program.push({9, 8, 7, "o"}).op(ACTION_GET_VARIABLE).callMethod("f", 3).op(ACTION_POP).end();
        run(program);
        return member("o").toObject();
    }
};

// A body that copies registers 1 to 3 and the locals this, arguments and super into
// members of the clip (r1, r2, r3, localThis, localArguments, localSuper).
As2Assembler recordActivation() {
    As2Assembler body;
    for (int r = 1; r <= 3; ++r) body.push({"r" + std::to_string(r), PushItem::reg(r)}).op(ACTION_SET_VARIABLE);
    for (const char* local : {"this", "arguments", "super"}) {
        std::string name(local);
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
        body.push({"local" + name, local}).op(ACTION_GET_VARIABLE).op(ACTION_SET_VARIABLE);
    }
    return body;
}

std::vector<std::string> elements(ASObject* object) {
    std::vector<std::string> out;
    if (!object || !object->is(AS_ARRAY)) return out;
    ASArray* array = static_cast<ASArray*>(object);
    for (int i = 0; i < array->size(); ++i) out.push_back(text((*array)[i]));
    return out;
}

}  // namespace

TEST_F(ScriptFunction, Function2FlagsDecideRegistersAndLocals) {
    // What each register and local holds after o.f(7, 8, 9).
    enum Kind { UNDEFINED, NULL_OBJECT, THIS, ARGUMENTS, ROOT, GLOBAL, CLIP, SUPER };
    struct Case {
        uint16_t flags;
        uint8_t registers;
        Kind r1, r2, r3;
        Kind localThis, localArguments, localSuper;
    };
    const Case cases[] = {
        {FUNCTION2_PRELOAD_THIS | FUNCTION2_PRELOAD_ARGUMENTS | FUNCTION2_PRELOAD_ROOT, 3, THIS, ARGUMENTS, ROOT, THIS,
         ARGUMENTS, SUPER},
        {FUNCTION2_PRELOAD_ROOT, 1, ROOT, UNDEFINED, UNDEFINED, THIS, ARGUMENTS, SUPER},
        // Suppressed without a preload: no array at all, and the names fall through to
        // the clip (this) and to nothing (arguments, super).
        {FUNCTION2_SUPPRESS_THIS | FUNCTION2_SUPPRESS_ARGUMENTS | FUNCTION2_SUPPRESS_SUPER, 0, UNDEFINED, UNDEFINED,
         UNDEFINED, CLIP, UNDEFINED, UNDEFINED},
        {FUNCTION2_PRELOAD_ARGUMENTS | FUNCTION2_SUPPRESS_ARGUMENTS, 1, ARGUMENTS, UNDEFINED, UNDEFINED, THIS,
         UNDEFINED, SUPER},
        {FUNCTION2_PRELOAD_SUPER | FUNCTION2_PRELOAD_GLOBAL, 2, SUPER, GLOBAL, UNDEFINED, THIS, ARGUMENTS, SUPER},
        // The root clip's _parent is null.
        {FUNCTION2_PRELOAD_PARENT | FUNCTION2_PRELOAD_THIS, 2, THIS, NULL_OBJECT, UNDEFINED, THIS, ARGUMENTS, SUPER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        for (const char* name : {"r1", "r2", "r3", "localThis", "localArguments", "localSuper"})
            swftest::set(m_clip.get_ptr(), name, ASValue());
        As2Assembler program;
        program.defineFunction2("f", c.registers, c.flags, {{0, "a"}}, recordActivation());
        ASSERT_NE(nullptr, define(program));
        ASObject* self = callOnObject();
        ASSERT_NE(nullptr, self);

        auto check = [&](const char* name, Kind kind) {
            SCOPED_TRACE(name);
            const ASValue value = member(name);
            switch (kind) {
            case UNDEFINED:
                EXPECT_TRUE(value.isUndefined()) << text(value);
                break;
            case NULL_OBJECT:
                EXPECT_TRUE(value.isNull()) << text(value);
                break;
            case THIS:
                EXPECT_EQ(self, value.toObject());
                break;
            case ARGUMENTS:
                EXPECT_EQ((std::vector<std::string>{"7", "8", "9"}), elements(value.toObject()));
                break;
            case ROOT:
            case CLIP:
                EXPECT_EQ(m_clip.get_ptr(), value.toObject());
                break;
            case GLOBAL:
                EXPECT_EQ(player()->getGlobal(), value.toObject());
                break;
            case SUPER:
                EXPECT_EQ(self->get_proto(), value.toObject());
                break;
            }
        };
        check("r1", c.r1);
        check("r2", c.r2);
        check("r3", c.r3);
        check("localThis", c.localThis);
        check("localArguments", c.localArguments);
        check("localSuper", c.localSuper);
    }
}

// function fib(n) { junk on the stack; return n < 2 ? n : fib(n - 1) + fib(n - 2); }
// with n in register 1, called through a plain function that nests it.
TEST_F(ScriptFunction, NestedAndRecursiveCallsPutStackFramesAndRegistersBack) {
    As2Assembler fib;
    fib.push({"left behind", "on the stack"}).raw(testsupport::fibonacciBody().bytes());

    As2Assembler outer;
    outer.push({"inner local", 1}).op(ACTION_DEFINE_LOCAL);
    outer.push({"n"}).op(ACTION_GET_VARIABLE).push({1, "fib"}).op(ACTION_CALL_FUNCTION).op(ACTION_RETURN);

    As2Assembler program;
    program.defineFunction2("fib", 1, FUNCTION2_SUPPRESS_THIS | FUNCTION2_SUPPRESS_ARGUMENTS | FUNCTION2_SUPPRESS_SUPER,
                            {{1, "n"}}, fib);
    program.defineFunction("outer", {"n"}, outer);
    program.push({"kept"});
    program.push({10, 1, "outer"}).op(ACTION_CALL_FUNCTION).trace().end();

    run(program);
    EXPECT_EQ(std::vector<std::string>{"55"}, traces());
    EXPECT_EQ(1, env()->getStackSize());
    EXPECT_EQ("kept", text(env()->top(0)));
    EXPECT_EQ(0, env()->getLocalFrames().size());
    EXPECT_EQ(0, env()->getLocalRegisters().size());
}

// function f(a, b) { trace(a); trace(b); trace(c); trace(arguments); trace(this.tag); }
TEST_F(ScriptFunction, PlainFunctionsHaveNamedParametersOnly) {
    As2Assembler body;
    for (const char* name : {"a", "b", "c", "arguments"}) body.push({name}).op(ACTION_GET_VARIABLE).trace();
    body.push({"this"}).op(ACTION_GET_VARIABLE).push({"tag"}).op(ACTION_GET_MEMBER).trace();

    As2Assembler program;
    program.defineFunction("f", {"a", "b"}, body);
    program.push({"o", "tag", "the object", 1}).op(ACTION_INIT_OBJECT).op(ACTION_SET_VARIABLE);
    program.push({"tag", "the clip"}).op(ACTION_SET_VARIABLE);
    // f(1, 2, 3): this is the clip; then f.call(o, "x", "y"): this is o.
    program.callFunction("f", {1, 2, 3});
    program.op(ACTION_POP);
    program.push({"y", "x", "o"}).op(ACTION_GET_VARIABLE).push({"f"}).op(ACTION_GET_VARIABLE).callMethod("call", 3);
    program.op(ACTION_POP);
    // f.call() does nothing.
    program.push({"f"}).op(ACTION_GET_VARIABLE).callMethod("call", 0).trace().end();

    run(program);
    EXPECT_EQ((std::vector<std::string>{"1", "2", "undefined", "undefined", "the clip", "x", "y", "undefined",
                                        "undefined", "the object", "undefined"}),
              traces());
}

TEST_F(ScriptFunction, CallPassesThisAndTheArgumentsInOrder) {
    As2Assembler body;
    body.push({"this"}).op(ACTION_GET_VARIABLE).push({"tag"}).op(ACTION_GET_MEMBER).trace();
    body.push({PushItem::reg(1), ",", PushItem::reg(2)}).op(ACTION_ADD2).op(ACTION_ADD2).op(ACTION_RETURN);
    As2Assembler program;
    program.defineFunction2("f", 2, 0, {{1, "a"}, {2, "b"}}, body);
    ASScriptFunction* f = define(program);
    ASSERT_NE(nullptr, f);

    smart_ptr<ASObject> obj(new ASObject(player()));
    swftest::set(obj.get_ptr(), "tag", ASValue("obj"));
    // f.call(obj, 1, 2) from native code: the arguments pushed last first.
    ASEnvironment caller(player(), 1000);
    caller.push(ASValue(2));
    caller.push(ASValue(1));
    caller.push(ASValue(obj.get_ptr()));
    ASValue call;
    ASSERT_TRUE(f->getMemberByName(StringI("call"), &call));
    const ASValue result = call_method(call, &caller, ASValue(f), 3, caller.getTopIndex(), "call");
    EXPECT_EQ("1,2", text(result));
    EXPECT_EQ(std::vector<std::string>{"obj"}, traces());
    EXPECT_EQ(3, caller.getStackSize());

    // "call" on a value that is no script function does nothing.
    ASValue none = call_method(call, &caller, ASValue(obj.get_ptr()), 3, caller.getTopIndex(), "call");
    EXPECT_TRUE(none.isUndefined());
}

// The super register of a method found one level up stays one level up for every later
// call, whatever the this object's chain looks like.
TEST_F(ScriptFunction, PreloadSuperKeepsTheDepthOfItsFirstCall) {
    As2Assembler body;
    body.push({"found", PushItem::reg(1)}).op(ACTION_SET_VARIABLE);
    As2Assembler program;
    program.defineFunction2("f", 1, FUNCTION2_PRELOAD_SUPER, {}, body);
    ASScriptFunction* f = define(program);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(-1, f->getSuperDepth());

    auto chain = [&](int levels) {
        std::vector<smart_ptr<ASObject>> objects;
        for (int i = 0; i <= levels; ++i) objects.push_back(new ASObject(player()));
        for (int i = 0; i < levels; ++i) objects[i]->set_proto(objects[i + 1].get_ptr());
        return objects;
    };
    auto callAsM = [&](ASObject* self) {
        ASEnvironment caller(player(), 1000);
        const ASValue thisValue(self);
        ASValue result;
        (*f)(FunctionCall(&result, self, &thisValue, &caller, 0, -1, "m"));
        return member("found").toObject();
    };

    // first: object -> p0 (defines m) -> p1
    std::vector<smart_ptr<ASObject>> first = chain(2);
    swftest::set(first[1].get_ptr(), "m", ASValue(f));
    EXPECT_EQ(first[2].get_ptr(), callAsM(first[0].get_ptr()));
    EXPECT_EQ(1, f->getSuperDepth());

    // second: object -> q0 (m) -> q1 (m) -> q2: a fresh walk would give q2.
    std::vector<smart_ptr<ASObject>> second = chain(3);
    swftest::set(second[1].get_ptr(), "m", ASValue(f));
    swftest::set(second[2].get_ptr(), "m", ASValue(f));
    EXPECT_EQ(second[2].get_ptr(), callAsM(second[0].get_ptr()));
}

// A function defined by a clip runs in that clip's environment while it is on the list.
TEST_F(ScriptFunction, RunsInTheEnvironmentOfTheClipThatDefinedIt) {
    As2Assembler body;
    body.push({"where"}).op(ACTION_GET_VARIABLE).trace();
    As2Assembler program;
    program.defineFunction("f", {}, body);
    ASScriptFunction* f = define(program);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(m_clip.get_ptr(), f->getTarget());
    swftest::set(m_clip.get_ptr(), "where", ASValue("the defining clip"));

    smart_ptr<swftest::RecordingClip> other = new swftest::RecordingClip(player());
    swftest::set(other.get_ptr(), "where", ASValue("the caller"));
    ASEnvironment* callerEnv = other->getEnvironment();
    call_method(ASValue(f), callerEnv, ASValue(nullptr), 0, -1, "f");
    EXPECT_EQ(std::vector<std::string>{"the defining clip"}, traces());
}

// What a function holds (the with-blocks it was defined in) and what an array holds stay
// alive through a collection when the function or the array is reachable.
TEST_F(ScriptFunction, TheCollectorFollowsWithBlocksAndArrayElements) {
    As2Assembler reader;
    reader.push({"inner"}).op(ACTION_GET_VARIABLE).push({"secret"}).op(ACTION_GET_MEMBER).trace();
    As2Assembler keep;
    keep.push({"kept", PushItem::reg(1)}).op(ACTION_SET_VARIABLE);
    As2Assembler program;
    // with ({inner: {secret: ...}}) function f() { trace(inner.secret); }
    program.push({"inner", "secret", "only the function holds me", 1}).op(ACTION_INIT_OBJECT);
    program.push({1}).op(ACTION_INIT_OBJECT).with("end");
    program.defineFunction("f", {}, reader);
    program.label("end");
    program.defineFunction2("g", 1, FUNCTION2_PRELOAD_ARGUMENTS, {}, keep);
    // g({tag: {value: "element"}})
    program.push({"tag", "value", "element", 1}).op(ACTION_INIT_OBJECT).push({1}).op(ACTION_INIT_OBJECT);
    program.push({1, "g"}).op(ACTION_CALL_FUNCTION);
    program.op(ACTION_POP).end();
    run(program);

    m_root->beginCollection();
    player()->clearGarbageWait();
    m_host.clearLines();

    As2Assembler call;
    call.callFunction("f").end();
    run(call);
    EXPECT_EQ(std::vector<std::string>{"only the function holds me"}, traces());
    ASObject* kept = member("kept").toObject();
    ASSERT_TRUE(kept && kept->is(AS_ARRAY));
    ASSERT_EQ(1, static_cast<ASArray*>(kept)->size());
    ASObject* element = (*static_cast<ASArray*>(kept))[0].toObject();
    ASSERT_NE(nullptr, element);
    ASObject* tag = swftest::get(element, "tag").toObject();
    ASSERT_NE(nullptr, tag);
    EXPECT_EQ("element", text(swftest::get(tag, "value")));
}

// rec.call(o, "a", "b") on a native function from a script.
TEST_F(ScriptFunction, CallOnANativeFunctionFromAScript) {
    swftest::CallLog::reset();
    swftest::set(m_clip.get_ptr(), "rec", swftest::native(&swftest::recordingNative, player()));
    As2Assembler program;
    program.push({"o", 0}).op(ACTION_INIT_OBJECT).op(ACTION_SET_VARIABLE);
    program.push({"b", "a", "o"}).op(ACTION_GET_VARIABLE).push({"rec"}).op(ACTION_GET_VARIABLE).callMethod("call", 3);
    program.trace().end();
    run(program);
    EXPECT_EQ(std::vector<std::string>{"done"}, traces());
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), swftest::CallLog::instance().args);
    EXPECT_EQ(member("o").toObject(), swftest::CallLog::instance().thisObject);
}
