/*
 * Implements the script Math functions and puts them on an object. Each function reads its
 * arguments as doubles through native::number and writes one double to call.result. Those that map
 * straight to a one-argument C library function share a helper, and the others compute inline.
 * addMathMembers installs the constants and functions on a given object, and mathInit does so on a
 * fresh one.
 */
#include "swf/lib/ASMath.h"

#include <cmath>

#include "swf/core/ASObject.h"
#include "swf/core/Random.h"
#include "swf/lib/NativeArgs.h"
#include "swf/vm/ASCppFunction.h"

namespace swf {

namespace {

// The pointer type selects the double overload of each <cmath> function. Domain errors follow the
// C library: acos(2) and sqrt(-1) give NaN.
void unary(const FunctionCall& call, double (*f)(double)) { call.result->setDouble(f(native::number(call, 0))); }

}  // namespace

void math_fabs(const FunctionCall& call) { unary(call, std::fabs); }
void math_acos(const FunctionCall& call) { unary(call, std::acos); }
void math_asin(const FunctionCall& call) { unary(call, std::asin); }
void math_atan(const FunctionCall& call) { unary(call, std::atan); }
void math_ceil(const FunctionCall& call) { unary(call, std::ceil); }
void math_cos(const FunctionCall& call) { unary(call, std::cos); }
void math_exp(const FunctionCall& call) { unary(call, std::exp); }
void math_floor(const FunctionCall& call) { unary(call, std::floor); }
void math_log(const FunctionCall& call) { unary(call, std::log); }
void math_sin(const FunctionCall& call) { unary(call, std::sin); }
void math_sqrt(const FunctionCall& call) { unary(call, std::sqrt); }
void math_tan(const FunctionCall& call) { unary(call, std::tan); }

// Halves go toward positive infinity, unlike std::round: 2.5 gives 3, but -2.5 gives floor(-2.0) =
// -2.
void math_round(const FunctionCall& call) { call.result->setDouble(std::floor(native::number(call, 0) + 0.5)); }

// The divisor is a double to keep the fraction; an integer division would give 0 for any draw
// below 4294967295.
void math_random(const FunctionCall& call) { call.result->setDouble(random::nextRandom() / 4294967295.0); }

// Argument 0 is y and argument 1 is x, as std::atan2 orders them: (1, 0) gives pi/2.
void math_atan2(const FunctionCall& call) {
    call.result->setDouble(std::atan2(native::number(call, 0), native::number(call, 1)));
}

void math_pow(const FunctionCall& call) {
    call.result->setDouble(std::pow(native::number(call, 0), native::number(call, 1)));
}

void math_max(const FunctionCall& call) {
    const double a = native::number(call, 0);
    const double b = native::number(call, 1);
    // A comparison with NaN is false, so b is chosen then: (NaN, 3) gives 3, while (3, NaN) and a
    // lone 3 give NaN.
    call.result->setDouble(a > b ? a : b);
}

void math_min(const FunctionCall& call) {
    const double a = native::number(call, 0);
    const double b = native::number(call, 1);
    call.result->setDouble(a < b ? a : b);
}

void addMathMembers(ASObject* target) {
    struct Constant {
        const char* name;
        double value;
    };
    static const Constant kConstants[] = {
        {"e", 2.718281828459045},       {"ln2", 0.6931471805599453},    {"log2e", 1.4426950408889634},
        {"ln10", 2.302585092994046},    {"log10e", 0.4342944819032518}, {"pi", 3.141592653589793},
        {"sqrt1_2", 0.7071067811865476}, {"sqrt2", 1.4142135623730951},
    };
    struct Function {
        const char* name;
        NativeFunction native;
    };
    static const Function kFunctions[] = {
        {"abs", &math_fabs},     {"acos", &math_acos},   {"asin", &math_asin}, {"atan", &math_atan},
        {"ceil", &math_ceil},    {"cos", &math_cos},     {"exp", &math_exp},   {"floor", &math_floor},
        {"log", &math_log},      {"random", &math_random}, {"round", &math_round}, {"sin", &math_sin},
        {"sqrt", &math_sqrt},    {"tan", &math_tan},     {"atan2", &math_atan2}, {"max", &math_max},
        {"min", &math_min},      {"pow", &math_pow},
    };
    Player* player = target->getPlayer();
    // Covers the 8 constants and 18 functions added below, 26 members in all; raise it if the
    // tables outgrow 32.
    target->reserveMembers(32);
    for (const Constant& constant : kConstants) target->builtinMember(StringI(constant.name), ASValue(constant.value));
    for (const Function& function : kFunctions)
        target->builtinMember(StringI(function.name), nativeFunctionValue(player, function.native));
}

ASObject* mathInit(Player* player) {
    ASObject* math = new ASObject(player);
    addMathMembers(math);
    return math;
}

}  // namespace swf
