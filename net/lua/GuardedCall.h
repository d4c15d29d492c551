#pragma once
// Network work called from Lua may throw (null streams, socket failures). Lua errors
// unwind with longjmp, so the work runs inside guarded(), which keeps an exception's text
// in a plain buffer; the caller raises it with raise() once no C++ object is alive.

#include <Poco/Exception.h>
#include <lua.hpp>

#include <cstdio>
#include <exception>

namespace netlua {

struct Failure {
    char message[512] = {0};
    bool failed() const { return message[0] != 0; }
};

// Runs body; false (and the exception's text in failure) when it threw.
template <class Body>
bool guarded(Failure& failure, Body&& body) {
    try {
        body();
        return true;
    } catch (const Poco::Exception& e) {
        std::snprintf(failure.message, sizeof failure.message, "%s", e.displayText().c_str());
    } catch (const std::exception& e) {
        std::snprintf(failure.message, sizeof failure.message, "%s", e.what());
    } catch (...) {
        std::snprintf(failure.message, sizeof failure.message, "unknown exception");
    }
    return false;
}

inline int raise(lua_State* L, const Failure& failure) { return luaL_error(L, "%s", failure.message); }

}  // namespace netlua
