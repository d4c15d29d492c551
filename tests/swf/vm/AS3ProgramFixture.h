#pragma once
// Assembled ActionScript 3 programs for the interpreter tests: a block under construction
// with a top-level namespace, the names and literals a program uses, methods with
// assembled bodies and an entry script; and a player fixture that reads the block, runs
// its entry script and records what the program hands to the top-level function "trace".

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "swf/core/ASValue.h"
#include "tests/support/AbcAssembler.h"
#include "tests/support/AbcWriter.h"
#include "tests/swf/vm/AbcTestSupport.h"

namespace swftest {

// A value a program pushes as a literal or a test expects.
struct Literal {
    enum Kind { NUMBER, STRING, BOOLEAN, NULL_OBJECT, UNDEFINED };
    Kind kind = UNDEFINED;
    double number = 0;  // a boolean's 1 or 0
    std::string text;

    static Literal num(double value);
    static Literal str(const std::string& value);
    static Literal boolean(bool value);
    static Literal null();
    static Literal undefined();
    // Whether the value is this literal: same kind, a number of the same bits (NaN equals
    // NaN, 0 and -0 differ), the same text.
    bool matches(const swf::ASValue& value) const;
    std::string describe() const;
};

class AS3Program {
public:
    AS3Program();

    // A QName of the top-level package, one per text; a QName of a package; a runtime
    // name over the top-level namespace.
    int name(const std::string& text);
    int packageName(const std::string& package, const std::string& text);
    int runtimeName();
    int string(const std::string& text) { return writer.addString(text); }
    // One pool entry per number (by its bits).
    int number(double value);

    // Appends the instructions that push the literal.
    void push(testsupport::AbcAssembler& code, const Literal& value);
    // Calls trace with the top value (popped): findpropstrict trace, swap, callpropvoid.
    void trace(testsupport::AbcAssembler& code);
    // Calls trace with the string `text`.
    void traceText(testsupport::AbcAssembler& code, const std::string& text);

    // A method of `parameters` untyped parameters; its body is added apart.
    int method(int parameters = 0);
    void body(int method, const testsupport::AbcAssembler& code, int maxStack = 8, int localCount = 4,
              int maxScopeDepth = 4);
    // The entry script: a method with this body and a script record with the traits.
    void entry(const testsupport::AbcAssembler& code, const std::vector<testsupport::AbcWriter::Trait>& traits = {},
               int maxStack = 8, int localCount = 4);

    std::vector<uint8_t> bytes() { return writer.bytes(); }

    testsupport::AbcWriter writer;
    int top = 0;

private:
    std::vector<std::pair<std::string, int>> m_names;
    std::map<uint64_t, int> m_numbers;
    int m_runtimeName = 0;
};

class AS3ProgramFixture : public AbcFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Reads the program's block (which must be accepted) and runs its entry script on the
    // entry record's global, as a movie does; the result of the script. The exception the script left
    // uncaught is kept in m_pending.
    swf::ASValue run(AS3Program& program);
    // The same for a block already read.
    swf::ASValue runEntry(swf::abc_def* block);

    // What trace received, in order, and its texts.
    static std::vector<swf::ASValue>& traced();
    std::vector<std::string> tracedTexts() const;

    swf::smart_ptr<swf::abc_def> m_block;
    swf::ASValue m_pending;
};

}  // namespace swftest
