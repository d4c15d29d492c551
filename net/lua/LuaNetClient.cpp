// Lua module "NetClient".
//
// Lua errors unwind with longjmp: socket work runs inside guarded(), which turns an
// exception into a message in a plain buffer, and the error is raised after it.

#include "net/lua/LuaNetClient.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetException.h>
#include <Poco/Timespan.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>

#include "Classes/GameScriptHost.h"
#include "Classes/tolua_fix.h"
#include "net/LiveStreams.h"
#include "net/NetClient.h"
#include "net/NetSystem.h"
#include "net/lua/GuardedCall.h"
#include "net/lua/LuaHandlerBridge.h"
#include "net/lua/LuaNetStream.h"
#include "platform/script/LuaEngine.h"

namespace {

using netlua::Failure;
using netlua::guarded;
using netlua::raise;

constexpr const char* kClassTable = "NetClient";

// The slot of a client userdata at index 1, or the argument error.
NetClient** clientSlot(lua_State* L) {
    auto** slot = static_cast<NetClient**>(lua_touserdata(L, 1));
    bool isClient = false;
    // lua_touserdata also answers for light userdata, which has no slot to read, so the exact type
    // is tested as well.
    if (slot && lua_type(L, 1) == LUA_TUSERDATA && lua_getmetatable(L, 1)) {
        lua_getglobal(L, kClassTable);
        isClient = lua_rawequal(L, -1, -2) != 0;
        // Both tables are popped again because callers address their arguments from the top of the
        // stack.
        lua_pop(L, 2);
    }
    if (!isClient || !*slot) luaL_argerror(L, 1, "is not a NetClient userdata");
    return slot;
}

NetClient* get_netclient(lua_State* L) { return *clientSlot(L); }

// A number argument as an integer: truncated toward zero, NaN as 0, kept in range.
int64_t checkInteger(lua_State* L, int index) {
    double d = luaL_checknumber(L, index);
    if (d != d) return 0;
    // As a double this bound is 2^63, the first value that does not fit; casting it would be
    // undefined.
    if (d >= 9223372036854775807.0) return INT64_MAX;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(d);
}

// NetClient.new may run inside a coroutine, whose lua_State can be collected while the client
// lives. The handler bridge also compares the pointer it is given with the engine's state, and a
// coroutine's own pointer would differ from the main one.
lua_State* mainThread(lua_State* L) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    lua_State* main = lua_tothread(L, -1);
    lua_pop(L, 1);
    return main;
}

// NetClient.new(onMessage, onState)
int client_new(lua_State* L) {
    // The script host is asked for only while an engine is running.
    GameScriptHost* host = engine::LuaEngine::currentEngine() ? GameScriptHost::instance() : nullptr;
    NetSystem* system = host ? host->getNetSystem() : nullptr;
    if (!system) return luaL_error(L, "NetClient.new: no NetSystem");
    int top = lua_gettop(L);
    // Made before the client because lua_newuserdata can raise an error, and at this point there
    // is no client to lose. The slot is null until construction succeeds.
    auto** slot = static_cast<NetClient**>(lua_newuserdata(L, sizeof(NetClient*)));
    *slot = nullptr;
    lua_getglobal(L, kClassTable);
    lua_setmetatable(L, -2);

    // Handlers are counted back from the last argument: with two or more, the last is the state
    // handler and the one before it the message handler. A single argument is taken as the state
    // handler, and an absent one is passed as 0.
    int messageHandler = top >= 2 ? toluafix_ref_function(L, top - 1, 0) : 0;
    int stateHandler = top >= 1 ? toluafix_ref_function(L, top, 0) : 0;
    lua_State* main = mainThread(L);
    Failure failure;
    guarded(failure, [&] { *slot = new NetClient(system->getReactor(), messageHandler, stateHandler, main); });
    if (failure.failed()) {
        lua_pushnil(L);
        lua_setmetatable(L, -2);  // no finaliser for a userdata without a client
        return raise(L, failure);
    }
    return 1;
}

// client:connect(host, port)
int client_connect(lua_State* L) {
    NetClient* client = get_netclient(L);
    // The string stays on the stack during the call, which keeps this pointer valid.
    const char* host = luaL_checkstring(L, -2);
    auto port = static_cast<uint16_t>(checkInteger(L, -1));
    Failure failure;
    if (!guarded(failure, [&] { client->start(host, port); })) return raise(L, failure);
    return 1;
}

int client_state(lua_State* L) {
    lua_pushinteger(L, get_netclient(L)->reportedState());
    return 1;
}

// client:close(): a change to 0 reaches the state handler before close returns.
int client_close(lua_State* L) {
    NetClient* client = get_netclient(L);
    Failure failure;
    if (!guarded(failure, [&] { client->shutdown(); })) return raise(L, failure);
    // Reached only when shutdown() did not throw.
    client->updateState();
    return 1;
}

// Each message goes to the function on top of the stack, through the protected call.
void callUpdateFunction(S2CMsg& message, void* userData) {
    auto* L = static_cast<lua_State*>(userData);
    // The call consumes the function it runs, so a copy is pushed and the function itself stays at
    // this index for the next message.
    int function = lua_gettop(L);
    lua_pushvalue(L, function);
    lua_pushinteger(L, message.code.main);
    lua_pushinteger(L, message.code.sub);
    lua_pushinteger(L, message.extra);
    lua_pushlightuserdata(L, message.body.get());
    // checkNetStream accepts only listed streams, so this scope is what lets the callback use the
    // body. It ends with the function, after which a pointer the script kept no longer counts as
    // live.
    LiveStreams::BodyScope live(message.body.get());
    // The protected call matters here: an error raised through this frame would jump past the
    // destructor of live.
    engine::LuaStack::executeFunction(L, 4, true);
    // Drops whatever the callback left and puts the function back on top.
    lua_settop(L, function);
}

// client:update(fn): the messages received so far go to fn instead of the handler.
int client_update(lua_State* L) {
    NetClient* client = get_netclient(L);
    if (!lua_isfunction(L, -1)) {
        // Without waiting messages a wrong argument is let through. With some waiting,
        // luaL_checktype is certain to fail at this point and raises the usual type error.
        if (client->hasPendingMessages()) luaL_checktype(L, -1, LUA_TFUNCTION);
        return 1;
    }
    // The function must still be on top of the stack here, since callUpdateFunction finds it by
    // position.
    client->processMessage(callUpdateFunction, L);
    return 1;
}

// client:send(main, sub, stream)
int client_send(lua_State* L) {
    NetClient* client = get_netclient(L);
    // Both codes keep their low 8 bits, so 257 is sent as 1.
    auto main = static_cast<uint8_t>(checkInteger(L, -3));
    auto sub = static_cast<uint8_t>(checkInteger(L, -2));
    NetStream* stream = nullptr;
    // nil sends the message with a null stream; anything else has to be a live stream.
    if (!lua_isnil(L, -1)) {
        stream = checkNetStream(L, -1, lua_gettop(L));
    }
    Failure failure;
    if (!guarded(failure, [&] { client->send(MsgCode(main, sub), stream); }))
        return raise(L, failure);
    return 1;
}

// --- socket options ---

enum Option {
    kBlocking,
    kKeepAlive,
    kLinger,
    kNoDelay,
    kOOBInline,
    kReceiveBufferSize,
    kReceiveTimeout,
    kReuseAddress,
    kReusePort,
    kSendBufferSize,
    kSendTimeout,
    kUnknown,
};

// The match is exact and case-sensitive; a name not in the table gives kUnknown, which callers
// turn into an error.
Option optionNamed(const char* name) {
    static const char* const kNames[] = {"Blocking",    "KeepAlive",         "Linger",         "NoDelay",
                                         "OOBInline",   "ReceiveBufferSize", "ReceiveTimeout", "ReuseAddress",
                                         "ReusePort",   "SendBufferSize",    "SendTimeout"};
    for (int i = 0; i < kUnknown; ++i)
        if (std::strcmp(name, kNames[i]) == 0) return static_cast<Option>(i);
    return kUnknown;
}

// What an option reads as: a flag and a number (Linger gives both).
struct OptionValue {
    bool flag = false;
    int number = 0;
};

void readOption(Poco::Net::StreamSocket& s, Option option, OptionValue& v) {
    switch (option) {
        case kBlocking: v.flag = s.getBlocking(); break;
        case kKeepAlive: v.flag = s.getKeepAlive(); break;
        case kLinger: s.getLinger(v.flag, v.number); break;
        case kNoDelay: v.flag = s.getNoDelay(); break;
        case kOOBInline: v.flag = s.getOOBInline(); break;
        case kReceiveBufferSize: v.number = s.getReceiveBufferSize(); break;
        // Whole seconds only: a time-out of 1500 ms reads as 1.
        case kReceiveTimeout: v.number = static_cast<int>(s.getReceiveTimeout().totalSeconds()); break;
        case kReuseAddress: v.flag = s.getReuseAddress(); break;
        case kReusePort: v.flag = s.getReusePort(); break;
        case kSendBufferSize: v.number = s.getSendBufferSize(); break;
        case kSendTimeout: v.number = static_cast<int>(s.getSendTimeout().totalSeconds()); break;
        case kUnknown: break;
    }
}

void writeOption(Poco::Net::StreamSocket& s, Option option, const OptionValue& v) {
    // Options of a socket that is not open fail like the socket layer's own errors.
    if (!s.impl()->initialized()) throw Poco::Net::InvalidSocketException();
    switch (option) {
        case kBlocking: s.setBlocking(v.flag); break;
        case kKeepAlive: s.setKeepAlive(v.flag); break;
        case kLinger: s.setLinger(v.flag, v.number); break;
        case kNoDelay: s.setNoDelay(v.flag); break;
        case kOOBInline: s.setOOBInline(v.flag); break;
        case kReceiveBufferSize: s.setReceiveBufferSize(v.number); break;
        // The first argument is seconds and the second microseconds, so a value read with
        // getOption can be written back in the same unit.
        case kReceiveTimeout: s.setReceiveTimeout(Poco::Timespan(v.number, 0)); break;
        case kReuseAddress: s.setReuseAddress(v.flag); break;
        case kReusePort: s.setReusePort(v.flag); break;
        case kSendBufferSize: s.setSendBufferSize(v.number); break;
        case kSendTimeout: s.setSendTimeout(Poco::Timespan(v.number, 0)); break;
        case kUnknown: break;
    }
}

// Tells client_getOption whether to push a boolean. Linger is handled before this is asked, as it
// returns two values.
bool isFlag(Option option) {
    return option == kBlocking || option == kKeepAlive || option == kLinger || option == kNoDelay ||
           option == kOOBInline || option == kReuseAddress || option == kReusePort;
}

// Unlike checkInteger this raises nothing: a value that is no number reads as 0, so Linger without
// a seconds argument gets 0.
int toInt(lua_State* L, int index) {
    double d = lua_tonumber(L, index);
    if (d != d) return 0;
    if (d <= -2147483648.0) return INT32_MIN;
    if (d >= 2147483647.0) return INT32_MAX;
    return static_cast<int>(d);
}

// client:getOption(name)
int client_getOption(lua_State* L) {
    NetClient* client = get_netclient(L);
    // A number is refused, although lua_tostring would accept it and convert it in place.
    luaL_checktype(L, -1, LUA_TSTRING);
    const char* name = lua_tostring(L, -1);
    Option option = optionNamed(name);
    if (option == kUnknown) return luaL_error(L, "error option name:%s", name);
    // Declared outside the lambdas to carry the result out, because Lua is called only after
    // guarded() has returned.
    OptionValue v;
    Failure failure;
    guarded(failure, [&] {
        client->withSocket([&](Poco::Net::StreamSocket& s) {
            // The exception passes out through withSocket to guarded() and becomes the text in
            // failure.
            if (!s.impl()->initialized()) throw Poco::Net::InvalidSocketException();
            readOption(s, option, v);
        });
    });
    if (failure.failed()) return luaL_error(L, "error option[%s] desc[%s]", name, failure.message);
    if (option == kLinger) {
        lua_pushboolean(L, v.flag);
        lua_pushinteger(L, v.number);
        return 2;
    }
    if (isFlag(option))
        lua_pushboolean(L, v.flag);
    else
        lua_pushinteger(L, v.number);
    return 1;
}

// client:setOption(name, value[, seconds])
int client_setOption(lua_State* L) {
    NetClient* client = get_netclient(L);
    luaL_checktype(L, 2, LUA_TSTRING);
    const char* name = lua_tostring(L, 2);
    Option option = optionNamed(name);
    if (option == kUnknown) return luaL_error(L, "error option name:%s", name);
    OptionValue v;
    // Lua counts 0 as true, so a script has to pass false or nil to turn a flag off. Flag and
    // number are both read here, and writeOption uses what the option needs.
    v.flag = lua_toboolean(L, 3) != 0;
    // Linger has its flag at 3, which moves its number to 4.
    v.number = option == kLinger ? toInt(L, 4) : toInt(L, 3);
    Failure failure;
    guarded(failure, [&] { client->withSocket([&](Poco::Net::StreamSocket& s) { writeOption(s, option, v); }); });
    if (failure.failed()) return luaL_error(L, "error option[%s] desc[%s]", name, failure.message);
    return 1;
}

// client:init(host, port) or client:init(family)
int client_init(lua_State* L) {
    NetClient* client = get_netclient(L);
    Failure failure;
    // The exact argument count, self included, picks the form: 3 is host and port, 2 is a family.
    // With another count no socket is opened and the last argument is returned.
    if (lua_gettop(L) == 3) {
        const char* host = luaL_checkstring(L, 2);
        auto port = static_cast<uint16_t>(checkInteger(L, 3));
        guarded(failure, [&] { client->openSocket(host, port); });
    } else if (lua_gettop(L) == 2) {
        int family = toInt(L, 2);
        // The exception and its string are created and destroyed inside guarded(), before
        // luaL_error jumps out.
        guarded(failure, [&] {
            if (family != Poco::Net::SocketAddress::IPv4 && family != Poco::Net::SocketAddress::IPv6)
                throw Poco::InvalidArgumentException("address family", std::to_string(family));
            client->openSocket(static_cast<Poco::Net::SocketAddress::Family>(family));
        });
    }
    if (failure.failed()) return luaL_error(L, "error[%s]", failure.message);
    return 1;
}

// Finaliser: shut down quietly, leave the reactor, drop the script's reference.
int client_gc(lua_State* L) {
    NetClient** slot = clientSlot(L);
    // The slot is emptied before the client is taken down, so a script that still reaches this
    // userdata is refused by clientSlot.
    NetClient* client = *slot;
    *slot = nullptr;
    Failure failure;
    // release() comes last because it may drop the final reference, after which the client must
    // not be touched. The text of an exception is discarded, since a finaliser has no caller to
    // report to.
    guarded(failure, [&] {
        client->shutdown();
        client->destory();
        client->release();
    });
    return 0;
}

// This table is also the metatable. Lua marks an object for finalisation only if __gc is present
// when the metatable is set, so it must be in the list from the start.
const luaL_Reg kFunctions[] = {
    {"new", client_new},
    {"connect", client_connect},
    {"state", client_state},
    {"close", client_close},
    {"update", client_update},
    {"send", client_send},
    {"getOption", client_getOption},
    {"setOption", client_setOption},
    {"init", client_init},
    {"__gc", client_gc},
    {nullptr, nullptr},
};

}  // namespace

int luaopen_netclient(lua_State* L) {
    installLuaHandlerBridge();
    luaL_newlib(L, kFunctions);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, -1);
    // client_new and clientSlot both fetch the metatable through this global.
    lua_setglobal(L, kClassTable);
    return 1;
}
