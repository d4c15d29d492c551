// The interpreter's actions on objects, members, locals and constructors.

#include <gtest/gtest.h>

#include "swf/core/ASObject.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/ActionCodes.h"
#include "tests/swf/vm/ActionFixture.h"

using namespace swf;
using swftest::text;
using testsupport::As2Assembler;
using testsupport::PushItem;

namespace {

class ObjectAction : public swftest::ActionFixture {};

// Answers the name it was asked for, in capitals of a kind: "resolved <name>".
void resolver(const FunctionCall& call) {
    String buffer;
    call.result->setString(("resolved " + std::string(call.arg(0).toString(buffer).c_str())).c_str());
}

}  // namespace

// o = {}; o[1] = "one"; o.__resolve = <native>; trace(o[1]); trace(o.missing);
// delete2 of a local, a clip member and nothing; casts and instance tests.
TEST_F(ObjectAction, MembersByKeyResolveDeleteAndCast) {
    swftest::set(m_clip.get_ptr(), "resolver", swftest::native(&resolver, player()));
    As2Assembler body;
    body.push({"local", "value"}).op(ACTION_DEFINE_LOCAL);
    body.push({"local"}).op(ACTION_DELETE2).trace();
    body.push({"local"}).op(ACTION_GET_VARIABLE).trace();
    body.push({"onClip"}).op(ACTION_DELETE2).trace();
    body.push({"nowhere"}).op(ACTION_DELETE2).trace();

    As2Assembler program;
    program.push({"o", 0}).op(ACTION_INIT_OBJECT).op(ACTION_SET_VARIABLE);
    program.push({"o"}).op(ACTION_GET_VARIABLE).push({1, "one"}).op(ACTION_SET_MEMBER);
    program.push({"o"}).op(ACTION_GET_VARIABLE).push({"1"}).op(ACTION_GET_MEMBER).trace();
    program.push({"o"}).op(ACTION_GET_VARIABLE).push({"__resolve", "resolver"}).op(ACTION_GET_VARIABLE);
    program.op(ACTION_SET_MEMBER);
    program.push({"o"}).op(ACTION_GET_VARIABLE).push({"missing"}).op(ACTION_GET_MEMBER).trace();
    program.push({"onClip", "here"}).op(ACTION_SET_VARIABLE);
    program.defineFunction("f", {}, body).callFunction("f").op(ACTION_POP);
    program.push({"onClip"}).op(ACTION_GET_VARIABLE).trace();
    // A member of a primitive: nothing there.
    program.push({"text", "missing"}).op(ACTION_GET_MEMBER).trace();
    program.end();

    run(program);
    EXPECT_EQ((std::vector<std::string>{"one", "resolved missing", "true", "undefined", "true", "false", "undefined",
                                        "undefined"}),
              traces());
    EXPECT_EQ(0, env()->getStackSize());
}

TEST_F(ObjectAction, InstanceTestsAndCasts) {
    As2Assembler program;
    program.defineFunction("Klass", {}, As2Assembler());
    program.push({"instance", 0, "Klass"}).op(ACTION_NEW_OBJECT).op(ACTION_SET_VARIABLE);
    // Member names are case-insensitive: k and K would be one variable.
    // instance instanceof Klass, instance instanceof 5, Klass(instance) as a cast,
    // Klass({}) as a cast
    program.push({"instance"}).op(ACTION_GET_VARIABLE).push({"Klass"}).op(ACTION_GET_VARIABLE);
    program.op(ACTION_INSTANCE_OF).trace();
    program.push({"instance"}).op(ACTION_GET_VARIABLE).push({5}).op(ACTION_INSTANCE_OF).trace();
    program.push({"Klass"}).op(ACTION_GET_VARIABLE).push({"instance"}).op(ACTION_GET_VARIABLE).op(ACTION_CAST_OP);
    program.push({"instance"}).op(ACTION_GET_VARIABLE).op(ACTION_EQUALS2).trace();
    program.push({"Klass"}).op(ACTION_GET_VARIABLE).push({0}).op(ACTION_INIT_OBJECT).op(ACTION_CAST_OP).trace();
    program.end();
    run(program);
    EXPECT_EQ((std::vector<std::string>{"true", "false", "true", "null"}), traces());
}

// The same named definition entered again (a frame script run twice) keeps its object.
TEST_F(ObjectAction, ANamedDefinitionRunAgainIsReused) {
    As2Assembler program;
    program.defineFunction("f", {}, As2Assembler().traceText("f runs")).end();
    run(program);
    ASObject* first = member("f").toObject();
    ASSERT_NE(nullptr, first);
    m_buffer.execute(env());
    EXPECT_EQ(first, member("f").toObject());

    // The same code read again is another body: a new function.
    run(program);
    EXPECT_NE(first, member("f").toObject());
}

TEST_F(ObjectAction, ConstructorsNativeScriptAndByMethod) {
    swftest::set(m_clip.get_ptr(), "Maker", swftest::native(&ASObject::ctor, player()));
    As2Assembler point;
    point.push({"this"}).op(ACTION_GET_VARIABLE).push({"x", "x"}).op(ACTION_GET_VARIABLE).op(ACTION_SET_MEMBER);

    As2Assembler program;
    program.defineFunction("Point", {"x"}, point);
    program.push({"lib", 0}).op(ACTION_INIT_OBJECT).op(ACTION_SET_VARIABLE);
    program.push({"lib"}).op(ACTION_GET_VARIABLE).push({"Point", "Point"}).op(ACTION_GET_VARIABLE);
    program.op(ACTION_SET_MEMBER);
    // new Maker(); new lib.Point(4); new lib.missing(); new Point(2) by a function value
    program.push({0, "Maker"}).op(ACTION_NEW_OBJECT).op(ACTION_TYPE_OF).trace();
    program.push({4, 1, "lib"}).op(ACTION_GET_VARIABLE).push({"Point"}).op(ACTION_NEW_METHOD);
    program.push({"x"}).op(ACTION_GET_MEMBER).trace();
    program.push({0, "lib"}).op(ACTION_GET_VARIABLE).push({"missing"}).op(ACTION_NEW_METHOD).trace();
    program.push({2, 1, nullptr, "Point"}).op(ACTION_GET_VARIABLE).op(ACTION_NEW_METHOD);
    program.push({"x"}).op(ACTION_GET_MEMBER).trace();
    program.end();
    run(program);
    EXPECT_EQ((std::vector<std::string>{"object", "4", "null", "2"}), traces());
    EXPECT_EQ(0, env()->getStackSize());
}

// super(...) as CallFunction "super": the prototype made by new takes the super
// constructor's members, and the constructor runs on the instance.
TEST_F(ObjectAction, SuperByCallFunction) {
    As2Assembler base;
    base.push({"this"}).op(ACTION_GET_VARIABLE).push({"fromBase", "set"}).op(ACTION_SET_MEMBER);
    As2Assembler derived;
    derived.callFunction("super").op(ACTION_POP);
    As2Assembler hello;
    hello.push({"hello from base"}).op(ACTION_RETURN);

    As2Assembler program;
    program.defineFunction("Base", {}, base);
    program.push({"Base"}).op(ACTION_GET_VARIABLE).push({"prototype"}).op(ACTION_GET_MEMBER).push({"hello"});
    program.defineFunction("", {}, hello).op(ACTION_SET_MEMBER);
    program.defineFunction("Derived", {}, derived);
    program.push({"Derived"}).op(ACTION_GET_VARIABLE).push({"Base"}).op(ACTION_GET_VARIABLE).op(ACTION_EXTENDS);
    program.push({"d", 0, "Derived"}).op(ACTION_NEW_OBJECT).op(ACTION_SET_VARIABLE);
    program.push({"d.fromBase"}).op(ACTION_GET_VARIABLE).trace();
    program.push({0, "d"}).op(ACTION_GET_VARIABLE).push({"hello"}).op(ACTION_CALL_METHOD).trace();
    program.end();
    run(program);
    EXPECT_EQ((std::vector<std::string>{"set", "hello from base"}), traces());
    EXPECT_TRUE(errors().empty());
}

// Nine With blocks: the ninth pops its object and adds no scope.
TEST_F(ObjectAction, AtMostEightWithBlocksAreInForce) {
    As2Assembler program;
    for (int i = 1; i <= 9; ++i) {
        program.push({"level", i, 1}).op(ACTION_INIT_OBJECT).with("end");
    }
    program.push({"level"}).op(ACTION_GET_VARIABLE).trace();
    program.label("end").push({"level"}).op(ACTION_GET_VARIABLE).trace().end();
    run(program);
    EXPECT_EQ((std::vector<std::string>{"8", "undefined"}), traces());
    EXPECT_EQ(0, env()->getStackSize());
}

TEST_F(ObjectAction, StackActions) {
    As2Assembler program;
    program.push({"a", "b"}).op(ACTION_STACK_SWAP).trace().trace();
    program.push({"twice"}).op(ACTION_PUSH_DUPLICATE).trace().trace();
    program.op(ACTION_POP).op(ACTION_POP).traceText("popping nothing is fine").end();
    run(program);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "twice", "twice", "popping nothing is fine"}), traces());
    EXPECT_TRUE(errors().empty());
}

// The built-in natives (hasOwnProperty here) are objects of no player that every player
// shares; what one movie writes on them outlives that movie's player and its strings.
TEST_F(ObjectAction, MembersWrittenOnSharedNativesOutliveThePlayer) {
    As2Assembler write;
    write.push({"hasOwnProperty"}).op(ACTION_GET_VARIABLE).push({"note", "written by the first movie"});
    write.op(ACTION_SET_MEMBER);
    write.push({"hasOwnProperty"}).op(ACTION_GET_VARIABLE).push({"dyn", "amic"}).op(ACTION_ADD2).push({1});
    write.op(ACTION_SET_MEMBER).end();
    {
        smart_ptr<Player> first(new Player());
        smart_ptr<swftest::RecordingClip> clip(new swftest::RecordingClip(first.get_ptr()));
        ActionBuffer buffer = swftest::readActionTag(write.bytes());
        buffer.execute(clip->getEnvironment());
    }

    As2Assembler read;
    read.push({"hasOwnProperty"}).op(ACTION_GET_VARIABLE).push({"another", 2}).op(ACTION_SET_MEMBER);
    read.push({"hasOwnProperty"}).op(ACTION_GET_VARIABLE).push({"note"}).op(ACTION_GET_MEMBER).trace();
    read.push({"hasOwnProperty"}).op(ACTION_GET_VARIABLE).push({"dynamic"}).op(ACTION_GET_MEMBER).trace().end();
    run(read);
    EXPECT_EQ((std::vector<std::string>{"written by the first movie", "1"}), traces());
}
