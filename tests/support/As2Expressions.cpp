/*
 * Turns script expressions into functions that emit stack code when they are called with an
 * assembler. An expression holds copies of its parts and calls them in the order the action pops
 * them, so nesting expressions nests their code. Each one must leave exactly one value on the
 * stack; the statements at the end rely on that when they store, drop or trace it.
 */
#include "tests/support/As2Expressions.h"

#include "swf/vm/ActionCodes.h"

namespace testsupport {

namespace {

// Emits the arguments from last to first and then their count, so the callee finds the count on
// top and the first argument beneath it. With no arguments it still pushes the count 0.
void pushArguments(As2Assembler& code, const std::vector<As2Expr>& args) {
    for (auto it = args.rbegin(); it != args.rend(); ++it) (*it)(code);
    code.push({static_cast<int>(args.size())});
}

}  // namespace

As2Expr as2Number(double value) {
    return [value](As2Assembler& code) { code.push({value}); };
}

As2Expr as2Text(const std::string& text) {
    return [text](As2Assembler& code) { code.push({text}); };
}

As2Expr as2Null() {
    return [](As2Assembler& code) { code.push({nullptr}); };
}

As2Expr as2Var(const std::string& name) {
    return [name](As2Assembler& code) { code.push({name}).op(swf::ACTION_GET_VARIABLE); };
}

As2Expr as2Member(As2Expr object, const std::string& name) {
    return [object, name](As2Assembler& code) {
        object(code);
        code.push({name}).op(swf::ACTION_GET_MEMBER);
    };
}

As2Expr as2New(const std::string& name, const std::vector<As2Expr>& args) {
    return [name, args](As2Assembler& code) {
        pushArguments(code, args);
        code.push({name}).op(swf::ACTION_NEW_OBJECT);
    };
}

As2Expr as2NewMember(As2Expr object, const std::string& name, const std::vector<As2Expr>& args) {
    return [object, name, args](As2Assembler& code) {
        pushArguments(code, args);
        // The object is evaluated after the arguments because it must lie above their count and
        // below the name.
        object(code);
        code.push({name}).op(swf::ACTION_NEW_METHOD);
    };
}

As2Expr as2Call(As2Expr object, const std::string& method, const std::vector<As2Expr>& args) {
    return [object, method, args](As2Assembler& code) {
        pushArguments(code, args);
        object(code);
        code.push({method}).op(swf::ACTION_CALL_METHOD);
    };
}

As2Expr as2CallFunction(const std::string& name, const std::vector<As2Expr>& args) {
    return [name, args](As2Assembler& code) {
        pushArguments(code, args);
        code.push({name}).op(swf::ACTION_CALL_FUNCTION);
    };
}

// Copies the body, so code added to that assembler later does not show up here. Its labels are
// resolved each time the expression is emitted, and an undefined one throws then.
As2Expr as2Function(const std::vector<std::string>& params, const As2Assembler& body) {
    return [params, body](As2Assembler& code) { code.defineFunction("", params, body); };
}

// Pushes each name beneath its value, then the number of pairs, not of stack items: { a: 1, b: 2 }
// pushes "a", 1, "b", 2 and the count 2.
As2Expr as2Object(const std::vector<std::pair<std::string, As2Expr>>& members) {
    return [members](As2Assembler& code) {
        for (const auto& member : members) {
            code.push({member.first});
            member.second(code);
        }
        code.push({static_cast<int>(members.size())}).op(swf::ACTION_INIT_OBJECT);
    };
}

As2Expr as2Equals(As2Expr a, As2Expr b) {
    return [a, b](As2Assembler& code) {
        a(code);
        b(code);
        code.op(swf::ACTION_EQUALS2);
    };
}

As2Expr as2Add(As2Expr a, As2Expr b) {
    return [a, b](As2Assembler& code) {
        a(code);
        b(code);
        code.op(swf::ACTION_ADD2);
    };
}

As2Expr as2Integer(As2Expr value) {
    return [value](As2Assembler& code) {
        value(code);
        code.op(swf::ACTION_TO_INTEGER);
    };
}

As2Expr as2TypeOf(As2Expr value) {
    return [value](As2Assembler& code) {
        value(code);
        code.op(swf::ACTION_TYPE_OF);
    };
}

void as2SetVar(As2Assembler& code, const std::string& name, As2Expr value) {
    // The name goes below the value, since SetVariable pops the value first.
    code.push({name});
    value(code);
    code.op(swf::ACTION_SET_VARIABLE);
}

void as2SetMember(As2Assembler& code, As2Expr object, const std::string& name, As2Expr value) {
    object(code);
    code.push({name});
    value(code);
    code.op(swf::ACTION_SET_MEMBER);
}

// The Pop keeps the stack level, so statements can follow one another without leaving values
// behind.
void as2Do(As2Assembler& code, As2Expr value) {
    value(code);
    code.op(swf::ACTION_POP);
}

void as2Trace(As2Assembler& code, As2Expr value) {
    value(code);
    code.trace();
}

}  // namespace testsupport
