/*
 * Converts between script values and numbers without making any number object: the natives read
 * call.thisValue or the arguments and write plain values to call.result. Text that cannot be
 * converted ends as NaN rather than as an error.
 */
#include "swf/lib/ASNumber.h"

#include <cmath>
#include <cstdio>

#include "swf/core/ASString.h"
#include "swf/core/ASValue.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/Log.h"
#include "swf/core/Nan.h"
#include "swf/lib/NativeArgs.h"

namespace swf {

void ASNumber::ctor(const FunctionCall& call) { call.result->setDouble(call.nargs == 1 ? call.arg(0).toNumber() : 0.0); }

void ASNumber::init(const FunctionCall& call) { ctor(call); }

void ASNumber::toString(const FunctionCall& call) {
    // A call without a value counts as NaN, so toString() then gives "NaN".
    const double x = call.thisValue ? call.thisValue->toNumber() : getNAN();
    if (call.nargs == 0) {
        String text;
        call.result->setString(ASValue(x).toString(text));
        return;
    }
    const int radix = native::integer(call, 0);
    // This check must precede the digit loop: radix 0 would divide by zero, and a radix above 36
    // would index past kDigits.
    if (radix < 2 || radix > 36) {
        call.result->setString("");
        return;
    }
    static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const int64_t truncated = native::integer(x);
    // The 64-bit type matters for -2147483648, whose magnitude 2147483648 does not fit in a 32-bit
    // int.
    uint64_t v = truncated < 0 ? uint64_t(-truncated) : uint64_t(truncated);
    // 32 binary digits and the sign at most.
    char digits[40];
    int at = sizeof digits;
    digits[--at] = 0;
    // Digits come out lowest first, so the buffer is filled from its end: 255 in radix 16 gives F,
    // then F again, and -10 in radix 2 becomes "-1010". Testing after the first pass makes 0 print
    // as "0".
    do {
        digits[--at] = kDigits[v % unsigned(radix)];
        v /= unsigned(radix);
    } while (v > 0);
    if (truncated < 0) digits[--at] = '-';
    call.result->setString(digits + at);
}

void ASNumber::valueOf(const FunctionCall&) {}

void ASNumber::parseFloat(const FunctionCall& call) {
    double value = getNAN();
    // NaN is set again on failure so that nothing a failed conversion left in value is returned.
    if (call.nargs != 1 || !ASString::toNumber(&value, native::heldText(call, 0).c_str())) value = getNAN();
    call.result->setDouble(value);
}

void ASNumber::parseInt(const FunctionCall& call) {
    if (call.nargs < 1) {
        call.result->setDouble(getNAN());
        return;
    }
    // The radix is never read: parseInt("ff", 16) is logged and then fails as base 10, giving NaN.
    if (call.nargs == 2) logError("parseInt: radix is not yet supported\n");
    int value = 0;
    call.result->setDouble(ASString::toNumber(&value, native::heldText(call, 0).c_str()) ? double(value) : getNAN());
}

void ASNumber::isNaN(const FunctionCall& call) {
    call.result->setBool(call.nargs != 1 || std::isnan(native::number(call, 0)));
}

}  // namespace swf
