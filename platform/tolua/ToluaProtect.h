#pragma once
// Keeps C++ exceptions out of Lua. Lua errors unwind with longjmp, which must cross
// neither a C++ frame that owns objects nor a catch block; a C++ exception must never
// unwind through the Lua interpreter. The runtime runs every function it registers this
// way; a C function registered with the plain Lua API (lua_register, luaL_newlib) runs the
// code that may throw as the body of tolua_protect:
//
//   return tolua_protect(L, "load", [&] { self->load(path); return 0; });
//
// The body returns the number of results it pushed. An exception ends the body, its
// message is copied to a plain buffer, and only after the handler has finished is the Lua
// error "exception in function '<function>': <what>" raised.

#include <lua.hpp>

#include <cstddef>
#include <exception>

namespace tolua_detail {
void copyMessage(char* buffer, size_t size, const char* text);
}

template <class Body>
int tolua_protect(lua_State* L, const char* function, Body&& body) {
    char message[512];
    bool failed = false;
    int results = 0;
    try {
        results = body();
    } catch (const std::exception& e) {
        tolua_detail::copyMessage(message, sizeof message, e.what());
        failed = true;
    } catch (...) {
        tolua_detail::copyMessage(message, sizeof message, "unknown exception");
        failed = true;
    }
    if (failed) return luaL_error(L, "exception in function '%s': %s", function, message);
    return results;
}
