// The frame of one ActionScript 3 method call: the register file with the receiver, the
// arguments and the optional defaults, and the inline or heap storage of the three
// arrays; the native override and Function.call.

#include <gtest/gtest.h>

#include "swf/core/ASEnvironment.h"
#include "swf/core/FunctionCall.h"
#include "swf/vm/AS3Frame.h"
#include "swf/vm/AS3Function.h"
#include "tests/support/AbcWriter.h"
#include "tests/swf/vm/AbcTestSupport.h"

using namespace swf;
using swftest::CallRecorder;
using testsupport::AbcWriter;

namespace {

std::string text(const ASValue& value) {
    String buffer;
    return value.toString(buffer).c_str();
}

class AS3Frames : public swftest::AbcFixture {
protected:
    // A block of one method with `parameters` untyped parameters, the given options and
    // flags, and a body with the given limits.
    AS3Function* method(int parameters, const std::vector<AbcWriter::Option>& options, int flags, int localCount,
                        int maxStack = 1, int maxScopeDepth = 1) {
        AbcWriter w;
        w.addInt(-4);
        w.addDouble(0.5);
        w.addString("default");
        w.addNamespace(AbcWriter::kPackageNamespace, "ns");
        AbcWriter::Method m;
        m.paramTypes.assign(size_t(parameters), 0);
        m.flags = flags;
        m.options = options;
        w.addMethod(m);
        AbcWriter::Body body;
        body.localCount = localCount;
        body.maxStack = maxStack;
        body.maxScopeDepth = maxScopeDepth;
        w.addBody(body);
        m_block = readBlock(w.bytes());
        return m_block ? m_block->getMethod(0) : nullptr;
    }

    // The frame of a call with these arguments and this object.
    std::vector<std::string> registers(AS3Function* fn, const std::vector<ASValue>& args, ASObject* self = nullptr) {
        ASEnvironment env(player(), 8);
        for (size_t i = args.size(); i-- > 0;) env.push(args[i]);
        ASValue result;
        const ASValue thisValue(self);
        AS3Frame frame(*fn, FunctionCall(&result, self, &thisValue, &env, int(args.size()), env.getTopIndex()));
        std::vector<std::string> out;
        for (const ASValue& value : frame.m_registers) out.push_back(text(value));
        return out;
    }

    smart_ptr<abc_def> m_block;
};

}  // namespace

TEST_F(AS3Frames, RegistersHoldTheReceiverAndTheDeclaredParameters) {
    AS3Function* fn = method(2, {}, AbcWriter::kNeedRest | AbcWriter::kNeedArguments, 4);
    ASSERT_NE(nullptr, fn);
    smart_ptr<ASObject> self = new ASObject(player());
    typedef std::vector<std::string> Registers;
    // local_count + 1 registers; surplus arguments are dropped, no rest array is made.
    EXPECT_EQ((Registers{"[object Object]", "a", "b", "undefined", "undefined"}),
              registers(fn, {ASValue("a"), ASValue("b"), ASValue("c"), ASValue("d")}, self));
    EXPECT_EQ((Registers{"null", "a", "undefined", "undefined", "undefined"}), registers(fn, {ASValue("a")}));

    // A body with no locals still has the receiver's register; one declaring fewer
    // locals than parameters keeps to its own registers.
    AS3Function* none = method(0, {}, 0, 0);
    ASSERT_NE(nullptr, none);
    EXPECT_EQ((Registers{"null"}), registers(none, {ASValue(1)}));
    AS3Function* short_ = method(3, {}, 0, 1);
    ASSERT_NE(nullptr, short_);
    EXPECT_EQ((Registers{"null", "x"}), registers(short_, {ASValue("x"), ASValue("y"), ASValue("z")}));
}

TEST_F(AS3Frames, MissingOptionalParametersTakeTheirDefaults) {
    // Three parameters, the last one optional (int -4).
    const std::vector<AbcWriter::Option> last = {{1, AbcWriter::kInt}};
    AS3Function* fn = method(3, last, AbcWriter::kHasOptional, 3);
    ASSERT_NE(nullptr, fn);
    typedef std::vector<std::string> Registers;
    EXPECT_EQ((Registers{"null", "a", "b", "c"}), registers(fn, {ASValue("a"), ASValue("b"), ASValue("c")}));
    EXPECT_EQ((Registers{"null", "a", "b", "-4"}), registers(fn, {ASValue("a"), ASValue("b")}));
    EXPECT_EQ((Registers{"null", "a", "undefined", "-4"}), registers(fn, {ASValue("a")}));
    EXPECT_EQ((Registers{"null", "undefined", "undefined", "-4"}), registers(fn, {}));
    // Without the flag, the options are not read and nothing is filled in.
    AS3Function* plain = method(3, {}, 0, 3);
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ((Registers{"null", "a", "undefined", "undefined"}), registers(plain, {ASValue("a")}));

    // Defaults of several kinds, one per parameter.
    const std::vector<AbcWriter::Option> kinds = {
        {0, AbcWriter::kNull}, {0, AbcWriter::kUndefined}, {1, AbcWriter::kDouble},
        {1, AbcWriter::kUtf8}, {1, AbcWriter::kTrue},      {1, AbcWriter::kNamespace},
    };
    AS3Function* typed = method(6, kinds, AbcWriter::kHasOptional, 6);
    ASSERT_NE(nullptr, typed);
    EXPECT_EQ((Registers{"null", "null", "undefined", "0.5", "default", "true", "undefined"}), registers(typed, {}));
}

TEST_F(AS3Frames, ArraysSitInlineWhenTheLimitsFitAndOnTheHeapOtherwise) {
    struct Case {
        int localCount;
        int maxStack;
        int maxScopeDepth;
        bool registersInline;
        bool stackInline;
        bool scopesInline;
    };
    const Case cases[] = {
        {7, 7, 15, true, true, true},
        {8, 8, 16, false, false, false},
        {0, 0, 0, true, true, true},
        {200, 300, 100, false, false, false},
    };
    for (const Case& c : cases) {
        AS3Function* fn = method(0, {}, 0, c.localCount, c.maxStack, c.maxScopeDepth);
        ASSERT_NE(nullptr, fn);
        ASValue result;
        ASEnvironment env(player(), 0);
        AS3Frame frame(*fn, FunctionCall(&result, nullptr, nullptr, &env, 0, -1));
        EXPECT_EQ(c.localCount + 1, frame.m_registers.size());
        EXPECT_EQ(c.registersInline, frame.m_registers.usesInlineBuffer()) << c.localCount;
        EXPECT_EQ(c.stackInline, frame.m_operandStack.isFixedBuffer()) << c.maxStack;
        EXPECT_EQ(c.scopesInline, frame.m_scopeStack.isFixedBuffer()) << c.maxScopeDepth;
        EXPECT_EQ(0, frame.m_operandStack.size());
        EXPECT_EQ(0, frame.m_scopeStack.size());
        // More than the limits say is still kept inside the frame.
        for (int i = 0; i < c.maxStack + 10; ++i) frame.m_operandStack.push_back(ASValue(i));
        EXPECT_EQ(c.maxStack + 10, frame.m_operandStack.size());
    }
}

TEST_F(AS3Frames, ANativeOverrideRunsInsteadOfTheBody) {
    AS3Function* fn = method(1, {}, 0, 2);
    ASSERT_NE(nullptr, fn);
    CallRecorder::calls().clear();
    fn->setNativeOverride(CallRecorder::function(player()));
    ASEnvironment env(player(), 2);
    env.push(ASValue("arg"));
    ASValue result;
    smart_ptr<ASObject> self = new ASObject(player());
    const ASValue thisValue(self.get_ptr());
    (*fn)(FunctionCall(&result, self.get_ptr(), &thisValue, &env, 1, env.getTopIndex(), "named"));
    EXPECT_EQ((std::vector<std::string>{"named [object Object]"}), CallRecorder::calls());
    EXPECT_EQ(7.0, result.toNumber());

    // Without an override the body runs: returnvoid.
    fn->setNativeOverride(ASValue());
    ASValue nothing;
    (*fn)(FunctionCall(&nothing, nullptr, nullptr, &env, 0, -1));
    EXPECT_TRUE(nothing.isUndefined());
    EXPECT_EQ(1u, CallRecorder::calls().size());
}

TEST_F(AS3Frames, FunctionCallPassesThisAndTheRestOfTheArguments) {
    AS3Function* fn = method(2, {}, 0, 3);
    ASSERT_NE(nullptr, fn);
    CallRecorder::calls().clear();
    fn->setNativeOverride(CallRecorder::function(player()));
    ASValue call;
    ASSERT_TRUE(fn->getMemberByName(StringI("call"), &call));
    ASSERT_TRUE(call.isFunction());

    smart_ptr<ASObject> self = new ASObject(player());
    ASEnvironment env(player(), 4);
    env.push(ASValue(2));
    env.push(ASValue(self.get_ptr()));
    ASValue result;
    const ASValue fnValue(fn);
    (*call.toFunction())(FunctionCall(&result, fn, &fnValue, &env, 2, env.getTopIndex()));
    EXPECT_EQ((std::vector<std::string>{"call [object Object]"}), CallRecorder::calls());
    EXPECT_EQ(7.0, result.toNumber());

    // Without arguments nothing is called and the result stays undefined.
    ASValue none;
    (*call.toFunction())(FunctionCall(&none, fn, &fnValue, &env, 0, -1));
    EXPECT_TRUE(none.isUndefined());
    EXPECT_EQ(1u, CallRecorder::calls().size());
}

TEST_F(AS3Frames, PrepareCallMovesTheReceiverAndTheArgumentsLastFirst) {
    array<ASValue> stack;
    for (const char* value : {"below", "r", "a", "b"}) stack.push_back(ASValue(value));
    ASEnvironment env(player(), 4);
    ASValue callee;
    AS3Function::prepareCall(callee, env, stack, 2);
    EXPECT_EQ("r", text(callee));
    ASSERT_EQ(1, stack.size());
    EXPECT_EQ("below", text(stack[0]));
    ASSERT_EQ(3, env.getStackSize());
    EXPECT_EQ("r", text(env.bottom(0)));
    EXPECT_EQ("b", text(env.bottom(1)));
    EXPECT_EQ("a", text(env.bottom(2)));  // argument 0 on top

    // A stack that holds fewer operands than the call names gives undefined ones.
    array<ASValue> shortStack;
    shortStack.push_back(ASValue("only"));
    ASEnvironment other(player(), 4);
    AS3Function::prepareCall(callee, other, shortStack, 2);
    EXPECT_TRUE(callee.isUndefined());
    EXPECT_EQ(0, shortStack.size());
    EXPECT_EQ(3, other.getStackSize());
}
