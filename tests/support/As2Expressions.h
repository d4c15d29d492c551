#pragma once
// ActionScript 2 code written as expressions for tests: each expression emits the actions
// that leave its value on the stack, the way a compiler writes them (arguments last
// first, then their count, then the callee), and the statements store, call or trace
// one. Tests build whole scripts as tables of such lines.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/As2Assembler.h"

namespace testsupport {

typedef std::function<void(As2Assembler&)> As2Expr;

As2Expr as2Number(double value);
As2Expr as2Text(const std::string& text);
As2Expr as2Null();
// A variable of the running scope (a named child of the clip, a _global member, ...).
As2Expr as2Var(const std::string& name);
As2Expr as2Member(As2Expr object, const std::string& name);
// new name(arguments) of a variable, and new object.name(arguments).
As2Expr as2New(const std::string& name, const std::vector<As2Expr>& args);
As2Expr as2NewMember(As2Expr object, const std::string& name, const std::vector<As2Expr>& args);
As2Expr as2Call(As2Expr object, const std::string& method, const std::vector<As2Expr>& args);
// A function found by name in the running scope (setInterval, trace's kin).
As2Expr as2CallFunction(const std::string& name, const std::vector<As2Expr>& args);
// function (params) { body }: an anonymous function value.
As2Expr as2Function(const std::vector<std::string>& params, const As2Assembler& body);
// { name: value, ... }
As2Expr as2Object(const std::vector<std::pair<std::string, As2Expr>>& members);
// a == b, a + b (numbers or texts), and the value truncated toward zero (ToInteger).
As2Expr as2Equals(As2Expr a, As2Expr b);
As2Expr as2Add(As2Expr a, As2Expr b);
As2Expr as2Integer(As2Expr value);
As2Expr as2TypeOf(As2Expr value);

void as2SetVar(As2Assembler& code, const std::string& name, As2Expr value);
void as2SetMember(As2Assembler& code, As2Expr object, const std::string& name, As2Expr value);
// Evaluates and drops the value (a call made for its effect).
void as2Do(As2Assembler& code, As2Expr value);
void as2Trace(As2Assembler& code, As2Expr value);

}  // namespace testsupport
