#pragma once
// How the network classes reach the scripts: a Lua handler reference (an id into the script
// engine's function-reference table) is called with a few plain arguments through the
// script engine's protected call, and released when its owner lets it go.
//
// The Lua modules install the bridge of the running script engine; until one is installed
// no handler resolves (calls report false, releases do nothing). GL thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct lua_State;

class ScriptHandlerBridge {
public:
    // One argument of a handler call. Strings are binary-safe and only borrowed for the call.
    struct Arg {
        enum Type { Integer, String, Pointer };
        Type type = Integer;
        int64_t integer = 0;
        const char* bytes = nullptr;
        size_t size = 0;
        void* pointer = nullptr;

        static Arg of(int64_t value) {
            Arg a;
            a.integer = value;
            return a;
        }
        static Arg of(const char* text, size_t length) {
            Arg a;
            a.type = String;
            a.bytes = text;
            a.size = length;
            return a;
        }
        static Arg of(const std::string& text) { return of(text.data(), text.size()); }
        // A light userdata.
        static Arg ofPointer(void* p) {
            Arg a;
            a.type = Pointer;
            a.pointer = p;
            return a;
        }
    };

    virtual ~ScriptHandlerBridge() = default;

    // Calls the handler with the arguments and discards its results; Lua errors stay inside
    // the protected call. False, with nothing called, when the reference does not resolve
    // to a function. lua: the state the handler lives in (null: the engine's current one).
    virtual bool call(lua_State* lua, int handler, const std::vector<Arg>& args) = 0;
    virtual void release(lua_State* lua, int handler) = 0;

    static ScriptHandlerBridge* current() { return s_current; }
    // Does not take ownership; null uninstalls.
    static void install(ScriptHandlerBridge* bridge) { s_current = bridge; }

    // The shortcuts the network classes use; both tolerate a missing bridge.
    static bool callHandler(lua_State* lua, int handler, const std::vector<Arg>& args) {
        return handler != 0 && s_current && s_current->call(lua, handler, args);
    }
    static void releaseHandler(lua_State* lua, int handler) {
        if (handler != 0 && s_current) s_current->release(lua, handler);
    }

private:
    static inline ScriptHandlerBridge* s_current = nullptr;
};
