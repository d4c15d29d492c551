/*
 * Makes Date objects that remember one moment and answer calendar questions about it. The
 * constructor reads the clock once and puts the getters on the new object. Each getter hands
 * answer a small conversion function, and answer checks the this object, applies the conversion to
 * the stored time and writes the result. Later calls on the same Date thus work from the same
 * time, not from the current clock.
 */
#include "swf/lib/ASDate.h"

#include "swf/core/ASEnvironment.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/Log.h"
#include "swf/core/Timer.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/SharedMethods.h"

namespace swf {

namespace {

// Answers a calendar field of the this Date.
void answer(const FunctionCall& call, double (*field)(int64_t time)) {
    // A getter can be called on any object, so the type is tested before the cast.
    if (!call.thisPtr || !call.thisPtr->is(AS_DATE)) return;
    call.result->setDouble(field(static_cast<ASDate*>(call.thisPtr)->getTime()));
}

// The script's getTime is bound to getTimeNative, because the C++ getTime is the plain accessor
// that answer uses for the stored time.
const SharedMethod kGetters[] = {
    {"getDate", &ASDate::getDate},         {"getDay", &ASDate::getDay},
    {"getFullYear", &ASDate::getFullYear}, {"getHours", &ASDate::getHours},
    {"getMilliseconds", &ASDate::getMilliseconds}, {"getMinutes", &ASDate::getMinutes},
    {"getMonth", &ASDate::getMonth},       {"getSeconds", &ASDate::getSeconds},
    {"getTime", &ASDate::getTimeNative},   {"getYear", &ASDate::getYear},
};

}  // namespace

ASDate::ASDate(const FunctionCall& call)
    : ASObject(call.env ? call.env->getPlayer() : nullptr), m_time(timer::getSysTime()) {
    // A call such as new Date(2000, 0, 1) still yields the current time.
    if (call.nargs > 0) logError("Additional parameters are not supported yet\n");
    addSharedMethods(this, kGetters, sizeof kGetters / sizeof kGetters[0]);
}

ASDate::~ASDate() = default;

bool ASDate::is(int typeId) const { return typeId == AS_DATE || ASObject::is(typeId); }

void ASDate::ctor(const FunctionCall& call) { call.result->setObject(new ASDate(call)); }

void ASDate::getDate(const FunctionCall& call) {
    // The lambda captures nothing, which lets it convert to the plain function pointer answer
    // takes; the other getters depend on this too.
    answer(call, [](int64_t t) { return double(timer::getDate(t)); });
}
void ASDate::getDay(const FunctionCall& call) {
    answer(call, [](int64_t t) { return double(timer::getDay(t)); });
}
void ASDate::getFullYear(const FunctionCall& call) {
    answer(call, [](int64_t t) { return double(timer::getFullYear(t)); });
}
void ASDate::getHours(const FunctionCall& call) {
    answer(call, [](int64_t t) { return double(timer::getHours(t)); });
}
void ASDate::getMilliseconds(const FunctionCall& call) {
    answer(call, [](int64_t t) { return double(timer::getMilli(t)); });
}
void ASDate::getMinutes(const FunctionCall& call) {
    answer(call, [](int64_t t) { return double(timer::getMinutes(t)); });
}
void ASDate::getMonth(const FunctionCall& call) {
    answer(call, [](int64_t t) { return double(timer::getMonth(t)); });
}
void ASDate::getSeconds(const FunctionCall& call) {
    answer(call, [](int64_t t) { return double(timer::getSeconds(t)); });
}
void ASDate::getTimeNative(const FunctionCall& call) {
    // Converted rather than handed out directly, since the stored time counts seconds and the
    // script expects milliseconds.
    answer(call, [](int64_t t) { return double(timer::getTime(t)); });
}
void ASDate::getYear(const FunctionCall& call) {
    // A Date made in 2024 answers 124 here, where getFullYear answers 2024.
    answer(call, [](int64_t t) { return double(timer::getYear(t)); });
}

}  // namespace swf
