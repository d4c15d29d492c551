#pragma once
// ActionScript 2 test scripts written as lines: the statements of a line run, then its
// value is traced, and the line expects that trace, after the traces its statements and
// value make themselves (each line of its expected text one trace). scriptOf assembles
// the lines into one block (ended like a compiler's) and lists the traces they expect, in
// order.

#include <functional>
#include <string>
#include <vector>

#include "tests/support/As2Expressions.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/SwfWriter.h"

namespace swftest {
// Tests take the whole namespace: using namespace swftest::script.
namespace script {

typedef std::function<void(testsupport::As2Assembler&)> As2Statement;

struct ScriptLine {
    As2Statement before;
    testsupport::As2Expr traced;
    std::string expected;
};

inline As2Statement setVar(const std::string& name, testsupport::As2Expr value) {
    return [name, value](testsupport::As2Assembler& code) { testsupport::as2SetVar(code, name, value); };
}
inline As2Statement setMember(testsupport::As2Expr object, const std::string& name, testsupport::As2Expr value) {
    return [object, name, value](testsupport::As2Assembler& code) {
        testsupport::as2SetMember(code, object, name, value);
    };
}
// Evaluates the value for its effect.
inline As2Statement run(testsupport::As2Expr value) {
    return [value](testsupport::As2Assembler& code) { testsupport::as2Do(code, value); };
}
inline As2Statement nothing() {
    return [](testsupport::As2Assembler&) {};
}
// Several statements as one.
inline As2Statement all(const std::vector<As2Statement>& statements) {
    return [statements](testsupport::As2Assembler& code) {
        for (const As2Statement& statement : statements) statement(code);
    };
}

// Short names for the expressions the lines use most.
inline testsupport::As2Expr num(double value) { return testsupport::as2Number(value); }
inline testsupport::As2Expr str(const std::string& text) { return testsupport::as2Text(text); }
inline testsupport::As2Expr var(const std::string& name) { return testsupport::as2Var(name); }
inline testsupport::As2Expr member(testsupport::As2Expr object, const std::string& name) {
    return testsupport::as2Member(object, name);
}
inline testsupport::As2Expr call(testsupport::As2Expr object, const std::string& method,
                                 const std::vector<testsupport::As2Expr>& args = {}) {
    return testsupport::as2Call(object, method, args);
}

// function (params) { trace(name + " " + param 0 + " " + param 1 ...); then more }
inline testsupport::As2Expr tracer(const std::string& name, const std::vector<std::string>& params,
                                   const As2Statement& more = nullptr) {
    testsupport::As2Assembler body;
    testsupport::As2Expr line = str(name);
    for (const std::string& param : params) line = testsupport::as2Add(testsupport::as2Add(line, str(" ")), var(param));
    testsupport::as2Trace(body, line);
    if (more) more(body);
    return testsupport::as2Function(params, body);
}

inline std::vector<uint8_t> scriptOf(const std::vector<ScriptLine>& lines, std::vector<std::string>* expected) {
    testsupport::As2Assembler script;
    for (const ScriptLine& line : lines) {
        line.before(script);
        testsupport::as2Trace(script, line.traced);
        if (!expected) continue;
        size_t start = 0;
        for (size_t end; (end = line.expected.find('\n', start)) != std::string::npos; start = end + 1)
            expected->push_back(line.expected.substr(start, end - start));
        expected->push_back(line.expected.substr(start));
    }
    script.end();
    return script.bytes();
}

// A movie of version 8 whose one frame runs the block.
inline std::vector<uint8_t> oneFrameMovie(const std::vector<uint8_t>& block) {
    testsupport::SwfWriter movie;
    movie.setVersion(8);
    movie.addTag(testsupport::kTagDoAction, testsupport::doActionBody(block));
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

}  // namespace script
}  // namespace swftest
