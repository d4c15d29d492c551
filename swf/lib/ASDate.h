#pragma once
// The ActionScript 2 Date object: the calendar time in whole seconds taken once when it
// is made, read back in the local time zone by getters that every Date carries as its own
// hidden members (the library's shared function objects). There are no setters, no
// parsing and no UTC getters.

#include <cstdint>

#include "swf/core/ASObject.h"

namespace swf {

class ASDate : public ASObject {
public:
    // The current time; arguments are not supported (logged, ignored). Adds the getters.
    explicit ASDate(const FunctionCall& call);
    ~ASDate() override;

    bool is(int typeId) const override;

    int64_t getTime() const { return m_time; }

    // The ActionScript 2 global "Date": a new Date of the environment's player.
    static void ctor(const FunctionCall& call);

    // The getters; each leaves the result undefined for a this that is no Date.
    static void getDate(const FunctionCall& call);
    static void getDay(const FunctionCall& call);
    static void getFullYear(const FunctionCall& call);
    static void getHours(const FunctionCall& call);
    static void getMilliseconds(const FunctionCall& call);
    static void getMinutes(const FunctionCall& call);
    static void getMonth(const FunctionCall& call);
    static void getSeconds(const FunctionCall& call);
    // Milliseconds since 1970-01-01 00:00 UTC.
    static void getTimeNative(const FunctionCall& call);
    // Years since 1900.
    static void getYear(const FunctionCall& call);

private:
    int64_t m_time;
};

}  // namespace swf
