/*
 * Assembles small ActionScript 3 blocks in memory and runs them against a recording trace. A
 * program gathers names, literals, methods and an entry script in its writer, and the indices the
 * writer returns become the operands of the assembled code. The fixture then has the finished
 * bytes read into a block, calls the block's entry script and keeps both the result and any
 * exception left pending. Values passed to trace land in one list shared by the whole process,
 * which is emptied before and after each test.
 */
#include "tests/swf/vm/AS3ProgramFixture.h"

#include <cmath>
#include <cstring>
#include <sstream>

#include "swf/core/ASEnvironment.h"
#include "swf/core/CallMethod.h"
#include "swf/core/FunctionCall.h"
#include "swf/vm/AS3Function.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/ASPackage.h"

namespace swftest {

using namespace swf;
using testsupport::AbcAssembler;
using testsupport::AbcWriter;

Literal Literal::num(double value) {
    Literal made;
    made.kind = NUMBER;
    made.number = value;
    return made;
}

Literal Literal::str(const std::string& value) {
    Literal made;
    made.kind = STRING;
    made.text = value;
    return made;
}

Literal Literal::boolean(bool value) {
    Literal made;
    made.kind = BOOLEAN;
    made.number = value ? 1 : 0;
    return made;
}

Literal Literal::null() {
    Literal made;
    made.kind = NULL_OBJECT;
    return made;
}

Literal Literal::undefined() { return Literal(); }

bool Literal::matches(const ASValue& value) const {
    switch (kind) {
    case NUMBER: {
        if (!value.isNumber()) return false;
        const double got = value.toNumber();
        // Checked before the bytes are compared, because NaN has many bit patterns and two of them
        // could differ.
        if (std::isnan(number)) return std::isnan(got);
        return std::memcmp(&got, &number, sizeof got) == 0;
    }
    case STRING:
        // The comparison runs on a C string, so it sees the value's text only up to its first zero
        // byte.
        return value.isString() && text == value.toString().c_str();
    case BOOLEAN:
        return value.isBool() && value.toBool() == (number != 0);
    case NULL_OBJECT:
        return value.isNull();
    default:
        return value.isUndefined();
    }
}

std::string Literal::describe() const {
    std::ostringstream out;
    switch (kind) {
    case NUMBER:
        // 0 == -0 holds for doubles, so the sign bit has to tell the two apart.
        if (number == 0 && std::signbit(number))
            out << "-0";
        else
            out.precision(17), out << number;
        break;
    case STRING:
        out << "'" << text << "'";
        break;
    case BOOLEAN:
        out << (number != 0 ? "true" : "false");
        break;
    case NULL_OBJECT:
        out << "null";
        break;
    default:
        out << "undefined";
        break;
    }
    return out.str();
}

// The namespace comes first because name() and runtimeName() both build on its index.
AS3Program::AS3Program() { top = writer.addNamespace(AbcWriter::kPackageNamespace, ""); }

int AS3Program::name(const std::string& text) {
    for (const auto& entry : m_names) {
        if (entry.first == text) return entry.second;
    }
    const int index = writer.addQName(top, text);
    m_names.emplace_back(text, index);
    return index;
}

int AS3Program::packageName(const std::string& package, const std::string& text) {
    return writer.packageName(package, text);
}

// The key is the bit pattern rather than the double: as doubles 0 and -0 would share an entry, and
// NaN has no place in a map's ordering.
int AS3Program::number(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    auto found = m_numbers.find(bits);
    if (found != m_numbers.end()) return found->second;
    const int index = writer.addDouble(value);
    m_numbers[bits] = index;
    return index;
}

int AS3Program::runtimeName() {
    // Index 0 is the pool's default entry and is not handed out for a real name, so it can mean
    // "not made yet" here.
    if (m_runtimeName == 0) m_runtimeName = writer.addMultinameL(writer.addNamespaceSet({top}));
    return m_runtimeName;
}

void AS3Program::push(AbcAssembler& code, const Literal& value) {
    switch (value.kind) {
    case Literal::NUMBER:
        code.op(AbcAssembler::kPushDouble, {number(value.number)});
        break;
    case Literal::STRING:
        code.op(AbcAssembler::kPushString, {string(value.text)});
        break;
    case Literal::BOOLEAN:
        code.op(value.number != 0 ? AbcAssembler::kPushTrue : AbcAssembler::kPushFalse);
        break;
    case Literal::NULL_OBJECT:
        code.op(AbcAssembler::kPushNull);
        break;
    default:
        code.op(AbcAssembler::kPushUndefined);
        break;
    }
}

// The receiver must lie below its argument. The stack goes from [value] to [value, receiver], then
// by the swap to [receiver, value], and the call takes both. The body's maxStack therefore needs
// one place above the value.
void AS3Program::trace(AbcAssembler& code) {
    code.op(AbcAssembler::kFindPropStrict, {name("trace")});
    code.op(AbcAssembler::kSwap);
    code.op(AbcAssembler::kCallPropVoid, {name("trace"), 1});
}

void AS3Program::traceText(AbcAssembler& code, const std::string& text) {
    push(code, Literal::str(text));
    trace(code);
}

int AS3Program::method(int parameters) {
    AbcWriter::Method m;
    // Type 0 stands for any type, so method(2) declares the parameter types {0, 0}.
    m.paramTypes.assign(size_t(parameters), 0);
    return writer.addMethod(m);
}

void AS3Program::body(int method, const AbcAssembler& code, int maxStack, int localCount, int maxScopeDepth) {
    writer.addBody(code.body(method, maxStack, localCount, maxScopeDepth));
}

void AS3Program::entry(const AbcAssembler& code, const std::vector<AbcWriter::Trait>& traits, int maxStack,
                       int localCount) {
    // The method is added first because both its body and the script record refer to it by index.
    // A block is entered at its last script, so helper scripts have to be added before this call.
    const int init = method();
    body(init, code, maxStack, localCount);
    AbcWriter::Script script;
    script.init = init;
    script.traits = traits;
    writer.addScript(script);
}

namespace {

// The recorder is a plain function with no fixture to reach, so its list is static and would
// otherwise carry values from one test into the next.
std::vector<ASValue>& tracedValues() {
    static std::vector<ASValue> s_values;
    return s_values;
}

void traceRecorder(const FunctionCall& call) { tracedValues().push_back(call.arg(0)); }

}  // namespace

void AS3ProgramFixture::SetUp() {
    // The base class sets up first, since the lines below need its player.
    AbcFixture::SetUp();
    player()->setAS3(true);
    traced().clear();
    ASPackage* topLevel = player()->getAS3Engine().findPackage(String(), false);
    ASSERT_NE(nullptr, topLevel);
    // A program's call to trace finds this function through the top-level package, which is how
    // its values reach the recorder.
    topLevel->registerFunction(String("trace"), ASValue(new ASCppFunction(player(), &traceRecorder)));
}

void AS3ProgramFixture::TearDown() {
    // The recorded values, the pending exception and the block are let go before the base class
    // tears down, so none of them is still held here after it.
    traced().clear();
    m_pending = ASValue();
    m_block = nullptr;
    AbcFixture::TearDown();
}

ASValue AS3ProgramFixture::run(AS3Program& program) {
    m_block = readBlock(program.bytes());
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this method has a
    // result. The explicit test below does the early return.
    EXPECT_TRUE(m_block) << "the program's block was refused";
    if (!m_block) return ASValue();
    return runEntry(m_block.get_ptr());
}

ASValue AS3ProgramFixture::runEntry(abc_def* block) {
    AS3Function* entry = block->getEntryScript();
    EXPECT_NE(nullptr, entry);
    if (!entry) return ASValue();
    ASEnvironment env(player(), 0);
    // As the movie runs it: on the entry record's global.
    const ASValue self(block->getEntryGlobal());
    const ASValue result = call_method(ASValue(entry), &env, self, 0, 0, "<Entry Script>");
    // Taken over while the environment still exists. When there is no entry script the early
    // return above leaves m_pending as it was.
    m_pending = env.getPendingValue();
    return result;
}

std::vector<ASValue>& AS3ProgramFixture::traced() { return tracedValues(); }

std::vector<std::string> AS3ProgramFixture::tracedTexts() const {
    std::vector<std::string> texts;
    for (const ASValue& value : tracedValues()) {
        String buffer;
        // The text is copied into a std::string while the buffer it may point into is still alive.
        texts.push_back(value.toString(buffer).c_str());
    }
    return texts;
}

}  // namespace swftest
