// The arithmetic, bitwise, comparison and conversion instructions run in assembled entry
// scripts. Where the machine follows ECMAScript (32-bit integer conversions, shifts,
// bitwise operations, IEEE arithmetic, the remainder, comparisons with NaN), node computes
// the expected values; where it departs, the rows are written here.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tests/swf/vm/AS3ProgramFixture.h"

using namespace swf;
using swftest::AS3Program;
using swftest::Literal;
using testsupport::AbcAssembler;

namespace {

// Every row of an instruction table becomes a few instructions of one entry script, and the values
// traced come back in row order to be compared by position. check() does this for the first two
// tests. One builds a large cross product of numbers and has node fill in the expected values
// through a text file before check() runs; the other brings its expectations with it. The last
// test assembles its own script, because it is about registers rather than single instructions.
struct Operation {
    const char* name;
    int opcode;
    int arity;
};

// The name is the key by which rows find their opcode. For rows that go to node it is also the
// first word of the line the oracle script reads, so renaming an entry means changing both sides.
const Operation kOperations[] = {
    {"add", AbcAssembler::kAdd, 2},
    {"subtract", AbcAssembler::kSubtract, 2},
    {"multiply", AbcAssembler::kMultiply, 2},
    {"divide", AbcAssembler::kDivide, 2},
    {"modulo", AbcAssembler::kModulo, 2},
    {"lshift", AbcAssembler::kLShift, 2},
    {"rshift", AbcAssembler::kRShift, 2},
    {"bitand", AbcAssembler::kBitAnd, 2},
    {"equals", AbcAssembler::kEquals, 2},
    {"lessthan", AbcAssembler::kLessThan, 2},
    {"lessequals", AbcAssembler::kLessEquals, 2},
    {"greaterthan", AbcAssembler::kGreaterThan, 2},
    {"greaterequals", AbcAssembler::kGreaterEquals, 2},
    {"bitnot", AbcAssembler::kBitNot, 1},
    {"negate", AbcAssembler::kNegate, 1},
    {"increment", AbcAssembler::kIncrement, 1},
    {"decrement", AbcAssembler::kDecrement, 1},
    {"convert_i", AbcAssembler::kConvertI, 1},
    {"convert_u", AbcAssembler::kConvertU, 1},
    {"convert_d", AbcAssembler::kConvertD, 1},
    {"convert_b", AbcAssembler::kConvertB, 1},
    {"coerce_s", AbcAssembler::kCoerceS, 1},
    {"not", AbcAssembler::kNot, 1},
    {"increment_i", AbcAssembler::kIncrementI, 1},
    {"decrement_i", AbcAssembler::kDecrementI, 1},
};

// Linear lookup by name. An unknown name records a failure without stopping the test, and the
// first entry is returned only so that the reference is valid; the test fails whatever that row
// then gives.
const Operation& operation(const std::string& name) {
    for (const Operation& op : kOperations) {
        if (name == op.name) return op;
    }
    ADD_FAILURE() << "no operation " << name;
    return kOperations[0];
}

// Operands are kept in the order they are pushed, so the last one is the top of the stack. The
// node test leaves expected as a default Literal until the answers have been read.
struct Row {
    std::string op;
    std::vector<Literal> operands;
    Literal expected;
};

// Numbers as the oracle reads them.
std::string oracleNumber(double x) {
    // JavaScript's spellings, since printf would write nan and inf, which node doesn't read as
    // numbers.
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
    if (x == 0 && std::signbit(x)) return "-0";
    char text[40];
    // Seventeen significant digits bring any double back to the same bits when parsed, so 0.1 goes
    // out as 0.10000000000000001. The longest such text, like -4.9406564584124654e-324, has 24
    // characters and fits the buffer.
    std::snprintf(text, sizeof text, "%.17g", x);
    return text;
}

// Comparisons answer with true or false and must become booleans, not numbers, for the match. For
// the rest strtod also reads NaN, Infinity, -Infinity and -0 as JavaScript prints them.
Literal oracleAnswer(const std::string& text) {
    if (text == "true" || text == "false") return Literal::boolean(text == "true");
    return Literal::num(std::strtod(text.c_str(), nullptr));
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

class AS3Arithmetic : public swftest::AS3ProgramFixture {
protected:
    // Runs every row in one entry script (operands pushed, the instruction, trace) and
    // checks what was traced against the rows' expectations.
    void check(const std::vector<Row>& rows) {
        AS3Program program;
        AbcAssembler code;
        // Local 0 is the script's global object. It becomes the scope once, before the rows, and
        // serves them all.
        code.getLocal(0).op(AbcAssembler::kPushScope);
        for (const Row& row : rows) {
            // The first operand ends up lowest, so modulo with 5.5 and 2 computes 5.5 % 2 = 1.5
            // and not the reverse.
            for (const Literal& operand : row.operands) program.push(code, operand);
            code.op(operation(row.op).opcode);
            program.trace(code);
        }
        code.op(AbcAssembler::kReturnVoid);
        program.entry(code);
        run(program);
        // Rows and traces are paired by index, so a script that stopped early has to end the check
        // here, before the loop reads past the last trace.
        ASSERT_EQ(rows.size(), traced().size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& row = rows[i];
            std::string operands;
            for (const Literal& operand : row.operands) operands += " " + operand.describe();
            String buffer;
            // EXPECT lets the other rows report as well. The (string) mark is there because the
            // text 3 and the number 3 print alike.
            EXPECT_TRUE(row.expected.matches(traced()[i]))
                << row.op << operands << ": expected " << row.expected.describe() << ", got "
                << traced()[i].toString(buffer).c_str() << (traced()[i].isString() ? " (string)" : "");
        }
    }
};

}  // namespace

// The 13 binary operations over 29 numbers give 10933 rows, less 58 for modulo by either zero, and
// the 6 unary ones add 174: 11049 rows in a single script and a single run of node.
TEST_F(AS3Arithmetic, NumericRowsAgreeWithNode) {
    ASSERT_TRUE(testsupport::haveProgram("node")) << "node is installed by scripts/setup";
    // The values sit on the edges of the integer conversions: both sides of 2^31 and 2^32, and
    // shift counts around 32, where only the low five bits count (33 shifts by 1, 40 by 8). Both
    // zeros, the smallest denormal, NaN and the infinities test the IEEE side.
    const double numbers[] = {0,    -0.0, 1,          -1,         1.5,        -1.5,        5,    -5,   2,
                              3,    -8,   31,         32,         33,         40,          3e9,  -3e9, 4294967296,
                              4294967295, 2147483647, 2147483648, -2147483648, -2147483649, 1e20, 0.1,  5e-324,
                              kNaN, kInf, -kInf};
    const char* binary[] = {"add",    "subtract", "multiply", "divide",   "modulo",      "lshift",     "rshift",
                            "bitand", "equals",   "lessthan", "lessequals", "greaterthan", "greaterequals"};
    // convert_d, convert_b, coerce_s, not, increment_i and decrement_i are left to the written
    // table.
    const char* unary[] = {"bitnot", "negate", "increment", "decrement", "convert_i", "convert_u"};

    std::vector<Row> rows;
    for (const char* op : binary) {
        for (double a : numbers) {
            for (double b : numbers) {
                // A remainder by zero is 0 here, not NaN: a row of the written table.
                if (std::string(op) == "modulo" && b == 0) continue;
                // The test above skips -0.0 too, as it compares equal to 0.
                rows.push_back({op, {Literal::num(a), Literal::num(b)}, Literal()});
            }
        }
    }
    for (const char* op : unary) {
        for (double a : numbers) rows.push_back({op, {Literal::num(a)}, Literal()});
    }

    testsupport::TempDir dir;
    std::ostringstream input;
    // One row to a line, the name and then the operands in push order, for example: add
    // 0.10000000000000001 -0.
    for (const Row& row : rows) {
        input << row.op;
        for (const Literal& operand : row.operands) input << " " << oracleNumber(operand.number);
        input << "\n";
    }
    testsupport::writeFile(dir.file("rows.txt"), input.str());
    const std::string script = testsupport::sourceDir() + "/tests/swf/vm/avm2_oracle.js";
    std::istringstream output(testsupport::commandOutput("node '" + script + "' < '" + dir.file("rows.txt") + "'"));
    for (Row& row : rows) {
        std::string answer;
        // Answers carry no row name: the nth word belongs to the nth row. If node fails and prints
        // nothing, the first read already stops the test.
        ASSERT_TRUE(output >> answer) << "node gave too few answers";
        row.expected = oracleAnswer(answer);
    }
    check(rows);
}

// The edge cases of the instructions, and the rows where the machine departs from
// ECMAScript: a remainder by zero, relations that compare numbers only, the _i forms'
// double arithmetic, numbers as text with "%.14g", null and NaN as the value model has
// them, and loose equality that the left-hand side (the top) decides.
TEST_F(AS3Arithmetic, WrittenRows) {
    const Literal null = Literal::null();
    const Literal undefined = Literal::undefined();
    auto n = Literal::num;
    auto s = Literal::str;
    auto b = Literal::boolean;
    // Some rows worked through: "10" < "9" is false because 10 and 9 are compared, where
    // ECMAScript would compare the texts; "abc" becomes NaN, so both of its relations are false.
    // 3e9 as an int is 3000000000 - 4294967296 = -1294967296. A shift by 33 uses 33 & 31 = 1,
    // giving 2. In equals, 2 under true is compared as a boolean and matches, while true under 2
    // is compared as the number 1 and does not.
    check({
        {"modulo", {n(5), n(0)}, n(0)},
        {"modulo", {n(-5), n(-0.0)}, n(0)},
        {"modulo", {n(kNaN), n(0)}, n(0)},
        {"modulo", {n(-5), n(3)}, n(-2)},
        {"modulo", {n(5.5), n(2)}, n(1.5)},
        {"modulo", {n(5), n(kInf)}, n(5)},
        {"lessthan", {s("10"), s("9")}, b(false)},
        {"lessthan", {s("9"), s("10")}, b(true)},
        {"greaterequals", {s("abc"), n(1)}, b(false)},
        {"lessthan", {s("abc"), n(1)}, b(false)},
        {"lessthan", {n(kNaN), n(1)}, b(false)},
        {"greaterequals", {n(kNaN), n(kNaN)}, b(false)},
        {"increment_i", {n(1.5)}, n(2.5)},
        {"increment_i", {n(2147483647)}, n(2147483648.0)},
        {"decrement_i", {n(-2147483648.0)}, n(-2147483649.0)},
        {"decrement_i", {s("x")}, n(kNaN)},
        {"add", {s("1"), n(2)}, s("12")},
        {"add", {n(2), s("1")}, s("21")},
        {"add", {null, s("a")}, s("nulla")},
        {"add", {s("a"), undefined}, s("aundefined")},
        {"add", {s("x"), b(true)}, s("xtrue")},
        {"add", {undefined, n(1)}, n(kNaN)},
        {"add", {null, n(1)}, n(kNaN)},
        {"add", {b(true), n(1)}, n(2)},
        {"add", {s("x"), n(0.1 + 0.2)}, s("x0.3")},
        {"add", {s("x"), n(1.0 / 3)}, s("x0.33333333333333")},
        {"add", {s(""), n(1e21)}, s("1e+21")},
        {"add", {s("n"), n(kNaN)}, s("nNaN")},
        {"coerce_s", {null}, s("null")},
        {"coerce_s", {undefined}, s("undefined")},
        {"coerce_s", {n(12.5)}, s("12.5")},
        {"coerce_s", {n(1e15)}, s("1e+15")},
        {"coerce_s", {b(false)}, s("false")},
        {"negate", {n(0)}, n(-0.0)},
        {"negate", {s("4")}, n(-4)},
        {"convert_u", {n(-1)}, n(4294967295.0)},
        {"convert_u", {n(4294967296.0)}, n(0)},
        {"convert_u", {n(kNaN)}, n(0)},
        {"convert_u", {n(3e9)}, n(3e9)},
        {"convert_i", {n(3e9)}, n(-1294967296)},
        {"convert_i", {n(-2147483649.0)}, n(2147483647)},
        {"convert_i", {n(kInf)}, n(0)},
        {"convert_i", {s("12")}, n(12)},
        {"convert_d", {s("12.5")}, n(12.5)},
        {"convert_d", {undefined}, n(kNaN)},
        {"convert_b", {s("")}, b(false)},
        {"convert_b", {n(kNaN)}, b(true)},
        {"convert_b", {null}, b(false)},
        {"not", {n(0)}, b(true)},
        {"bitnot", {n(0)}, n(-1)},
        {"bitnot", {n(2147483648.0)}, n(2147483647)},
        {"bitand", {n(3e9), n(-1)}, n(-1294967296)},
        {"lshift", {n(1), n(33)}, n(2)},
        {"lshift", {n(1), n(31)}, n(-2147483648.0)},
        {"rshift", {n(-1), n(40)}, n(-1)},
        {"rshift", {n(-8), n(1)}, n(-4)},
        {"equals", {n(2), b(true)}, b(true)},
        {"equals", {b(true), n(2)}, b(false)},
        {"equals", {null, undefined}, b(true)},
        {"equals", {s("1"), n(1)}, b(true)},
        {"equals", {s("a"), s("a")}, b(true)},
    });
}

TEST_F(AS3Arithmetic, RegistersKeepNumbersAsTheyAre) {
    AS3Program program;
    AbcAssembler code;
    code.getLocal(0).op(AbcAssembler::kPushScope);
    // Numbers in registers; -0 stays -0 through setlocal and getlocal, and inclocal_i
    // adds one without any 32-bit wrap.
    program.push(code, Literal::num(2147483647));
    // inclocal_i changes the register in place and leaves nothing on the stack, so the value has
    // to be fetched again for the trace. A 32-bit increment would give -2147483648 here.
    code.setLocal(1).op(AbcAssembler::kIncLocalI, {1}).getLocal(1);
    program.trace(code);
    program.push(code, Literal::num(-0.0));
    code.setLocal(2).getLocal(2);
    program.trace(code);
    // After kill the register reads as undefined, not as the -0 it held.
    code.op(AbcAssembler::kKill, {2}).getLocal(2);
    program.trace(code);
    code.op(AbcAssembler::kReturnVoid);
    program.entry(code);
    run(program);
    ASSERT_EQ(3u, traced().size());
    EXPECT_TRUE(Literal::num(2147483648.0).matches(traced()[0]));
    EXPECT_TRUE(Literal::num(-0.0).matches(traced()[1]));
    EXPECT_TRUE(traced()[2].isUndefined());
}
