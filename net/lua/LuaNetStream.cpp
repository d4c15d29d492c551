// Lua module "NetStream".
//
// Lua errors unwind with longjmp, so they are raised only where no C++ object with a
// destructor is alive: stream operations run inside guarded(), which turns an exception
// into a message in a plain buffer, and Lua is called only outside it. Strings are read
// straight into Lua buffers.

#include "net/lua/LuaNetStream.h"

#include <Poco/Exception.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>

#include "net/LiveStreams.h"
#include "net/NetStream.h"
#include "net/lua/GuardedCall.h"
#include "net/lua/XMLBinLoader.h"

namespace {

using netlua::Failure;
using netlua::guarded;
using netlua::raise;

// Scripts pass these numbers as the type argument, so the values are fixed. stream_newValue tests
// them as one range, which needs them contiguous. kInt64 travels as a Lua number and is exact up
// to 2^53; kRealInt64 travels as hex text and keeps all 64 bits.
enum ValueType {
    kBool = 1,
    kUInt8 = 2,
    kInt8 = 3,
    kInt16 = 4,
    kUInt16 = 5,
    kInt32 = 6,
    kUInt32 = 7,
    kFloat = 8,
    kInt64 = 9,
    kString = 10,
    kDouble = 11,
    kCompressStream = 12,
    kRealInt64 = 13,
};

constexpr uint32_t kDefaultCapacity = 1024;

// Errors name argument 1, wherever on the stack the stream was looked up.
NetStream* checkStream(lua_State* L, int index) { return checkNetStream(L, index, 1); }

// Numbers to integers: truncated toward zero, kept in the 64-bit range, NaN as 0.
int64_t toInt64(lua_State* L, int index) {
    double d = lua_tonumber(L, index);
    if (std::isnan(d)) return 0;
    if (d >= 9223372036854775807.0) return INT64_MAX;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(d);
}

// The type argument: false, with the Lua type number in *code, when it is no number.
bool typeCode(lua_State* L, int index, int* code) {
    // The exact type is tested, so a numeric string such as "5" is not taken as a code.
    if (lua_type(L, index) != LUA_TNUMBER) {
        *code = lua_type(L, index);
        return false;
    }
    // Clamped, not cast: 4294967297 would wrap to 1 and pass for kBool, while clamped it becomes
    // INT32_MAX and is rejected by the callers.
    int64_t n = toInt64(L, index);
    *code = n < INT32_MIN ? INT32_MIN : (n > INT32_MAX ? INT32_MAX : static_cast<int>(n));
    return true;
}

// Digits 0-9 and a-f shift in; every other character is skipped.
int64_t parseHex64(const char* text, size_t length) {
    // Unsigned, so shifting into the top bit is well defined. "ff" gives 15, then 255; sixteen f
    // digits give -1 after the final cast. Beyond sixteen digits the earliest ones are shifted
    // out.
    uint64_t v = 0;
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') v = (v << 4) | static_cast<uint64_t>(c - '0');
        else if (c >= 'a' && c <= 'f') v = (v << 4) | static_cast<uint64_t>(c - 'a' + 10);
    }
    return static_cast<int64_t>(v);
}

// --- new, delete ---

int stream_new(lua_State* L) {
    const char* bytes = nullptr;
    size_t length = 0;
    uint32_t capacity = kDefaultCapacity;
    // Only a single argument is looked at; with none or several the stream starts empty at the
    // default capacity.
    if (lua_gettop(L) == 1) {
        // Tested ahead of the string case because lua_isnumber accepts numeric strings: "16" makes
        // an empty stream of capacity 16, not one holding two characters.
        if (lua_isnumber(L, 1)) {  // a number, or a numeric string: the capacity
            int64_t n = toInt64(L, 1);
            capacity = n < 0 ? 0 : (n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n));
        } else if (lua_type(L, 1) == LUA_TSTRING) {
            bytes = lua_tolstring(L, 1, &length);
            capacity = static_cast<uint32_t>(length);
        } else {
            // Other types give a null pointer instead of an error; checkNetStream refuses it on
            // first use.
            lua_pushlightuserdata(L, nullptr);
            return 1;
        }
    }
    // Kept outside the lambda so the failure branch can free a stream whose writeData threw. When
    // the constructor throws it is still null, and deleting null does nothing.
    NetStream* s = nullptr;
    Failure failure;
    guarded(failure, [&] {
        s = new NetStream(capacity, NetStream::kLittleEndian);
        if (length) s->writeData(bytes, static_cast<uint32_t>(length));
    });
    if (failure.failed()) {
        delete s;
        return raise(L, failure);
    }
    // Listed only once it is complete; checkNetStream would refuse an unlisted stream. Lua does
    // not collect light userdata, so the script has to call delete.
    LiveStreams::add(s, LiveStreams::kScript);
    lua_pushlightuserdata(L, s);
    return 1;
}

int stream_delete(lua_State* L) {
    NetStream* s = checkStream(L, -1);
    // Starts as the owner that may not be deleted, so deletion needs find() to report kScript.
    LiveStreams::Owner owner = LiveStreams::kClient;
    LiveStreams::find(s, &owner);
    // A message body belongs to its client, which frees it after the handler call.
    if (owner != LiveStreams::kScript) return luaL_error(L, "invalid NetStream");
    // Taken off the list before it is freed, so the list never holds the address of a freed
    // stream.
    LiveStreams::remove(s);
    delete s;
    return 1;
}

// --- newValue ---

int stream_newValue(lua_State* L) {
    int code = 0;
    if (!typeCode(L, -2, &code)) return luaL_error(L, "_new_value : argument type [%d] is wrong", code);
    // The code is checked even when a value was supplied. Sub-streams have no default value and
    // are refused.
    if (code < kBool || code > kRealInt64 || code == kCompressStream)
        return luaL_error(L, "_new_value LUA_TNUMBER : argument type[%d] is wrong", code);
    // A value other than nil is returned unchanged.
    if (!lua_isnil(L, -1)) return 1;
    // The other types start at integer 0, kRealInt64 included; writeValue accepts that too,
    // reading it as the text "0".
    if (code == kBool) lua_pushboolean(L, 0);
    else if (code == kString) lua_pushliteral(L, "");
    else lua_pushinteger(L, 0);
    return 1;
}

// --- readValue ---

// A string value: its bytes go straight into a Lua buffer, cut at the first zero byte.
int readString(lua_State* L, NetStream& s) {
    Failure failure;
    uint16_t n = 0;
    // The text is preceded by its length as an unsigned 16-bit number, so at most 65535 bytes
    // follow.
    if (!guarded(failure, [&] { s.read(n); })) return raise(L, failure);
    luaL_Buffer b;
    // Lua owns this memory, so raising an error before the buffer is finished leaves nothing to
    // free here.
    char* p = luaL_buffinitsize(L, &b, n);
    // Zeroed so that bytes readData might leave untouched end the text instead of showing as
    // garbage.
    std::memset(p, 0, n);
    if (!guarded(failure, [&] { s.readData(p, n); })) return raise(L, failure);
    // With n = 5 and the bytes a, b, 0, c, d the script gets "ab", although all five were read
    // from the stream.
    luaL_pushresultsize(&b, strnlen(p, n));
    return 1;
}

// The type of v selects the read overload, and with it how the bytes are interpreted. The caller
// pushes the value afterwards, as Lua must not be called inside guarded().
template <class T>
bool readNumber(NetStream& s, T& v, Failure& failure) {
    return guarded(failure, [&] { s.read(v); });
}

int stream_readValue(lua_State* L) {
    NetStream* s = checkStream(L, -2);
    int code = 0;
    if (!typeCode(L, -1, &code)) {
        // luaL_argerror takes no format arguments, so the text is built first, in a plain array
        // that needs no destructor.
        char message[96];
        std::snprintf(message, sizeof message, "_read_value : argument type [%d] is wrong", code);
        return luaL_argerror(L, 2, message);
    }
    Failure failure;
    // A case that succeeds returns its value directly; one that breaks has filled failure and ends
    // at the raise below the switch.
    switch (code) {
        case kBool: {
            bool v = false;
            if (!readNumber(*s, v, failure)) break;
            lua_pushboolean(L, v);
            return 1;
        }
        case kUInt8: {
            uint8_t v = 0;
            if (!readNumber(*s, v, failure)) break;
            lua_pushinteger(L, v);
            return 1;
        }
        case kInt8: {
            int8_t v = 0;
            if (!readNumber(*s, v, failure)) break;
            lua_pushinteger(L, v);
            return 1;
        }
        case kInt16: {
            int16_t v = 0;
            if (!readNumber(*s, v, failure)) break;
            lua_pushinteger(L, v);
            return 1;
        }
        case kUInt16: {
            uint16_t v = 0;
            if (!readNumber(*s, v, failure)) break;
            lua_pushinteger(L, v);
            return 1;
        }
        case kInt32: {
            int32_t v = 0;
            if (!readNumber(*s, v, failure)) break;
            lua_pushinteger(L, v);
            return 1;
        }
        case kUInt32: {
            uint32_t v = 0;
            if (!readNumber(*s, v, failure)) break;
            lua_pushinteger(L, static_cast<int32_t>(v));  // scripts see it as a signed 32-bit value
            return 1;
        }
        case kFloat: {
            float v = 0;
            if (!readNumber(*s, v, failure)) break;
            lua_pushnumber(L, v);
            return 1;
        }
        case kInt64: {
            int64_t v = 0;
            if (!readNumber(*s, v, failure)) break;
            // Whole numbers beyond 2^53 are rounded here; kRealInt64 avoids that.
            lua_pushnumber(L, static_cast<lua_Number>(v));
            return 1;
        }
        case kString:
            return readString(L, *s);
        case kDouble: {
            double v = 0;
            if (!readNumber(*s, v, failure)) break;
            lua_pushnumber(L, v);
            return 1;
        }
        case kCompressStream: {
            NetStream* sub = nullptr;
            if (!guarded(failure, [&] { sub = s->readStream(); })) break;
            // A null result without an exception still has to be reported, as no failure text
            // exists for it.
            if (!sub) return luaL_error(L, "_read_value PT_CompressStream : argument type[%d] is wrong", code);
            // The sub-stream now belongs to the script, which must delete it separately from the
            // stream it came from.
            LiveStreams::add(sub, LiveStreams::kScript);
            lua_pushlightuserdata(L, sub);
            return 1;
        }
        case kRealInt64: {
            int64_t v = 0;
            if (!readNumber(*s, v, failure)) break;
            // Sixteen digits and the terminator. The format writes lowercase letters, the only
            // ones parseHex64 takes, so the text can be written back unchanged: -1 becomes sixteen
            // f digits.
            char hex[17];
            std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(v));
            lua_pushstring(L, hex);
            return 1;
        }
        default:
            return luaL_error(L, "_read_value LUA_TNUMBER : argument type[%d] is wrong", code);
    }
    return raise(L, failure);
}

// --- writeValue ---

int stream_writeValue(lua_State* L) {
    NetStream* s = checkStream(L, -3);
    int code = 0;
    if (!typeCode(L, -2, &code)) return luaL_error(L, "_write_value : argument type[%d] is wrong", code);
    // An absolute index, because the string cases push a copy that would shift an index counted
    // from the top.
    const int value = lua_gettop(L);
    Failure failure;
    bool ok = true;
    switch (code) {
        case kBool: {
            bool v = lua_toboolean(L, value) != 0;
            ok = guarded(failure, [&] { s->write(v); });
            break;
        }
        case kUInt8:
        case kInt8: {
            // Signed and unsigned share a case because the byte is the same: 200 and -56 both
            // write 0xC8. A value that is no number is written as 0.
            auto v = static_cast<int8_t>(static_cast<uint8_t>(toInt64(L, value)));
            ok = guarded(failure, [&] { s->write(v); });
            break;
        }
        case kInt16:
        case kUInt16: {
            // The low 16 bits are kept, so -1 and 65535 write the same two bytes.
            auto v = static_cast<uint16_t>(toInt64(L, value));
            ok = guarded(failure, [&] { s->write(v); });
            break;
        }
        case kInt32: {
            auto v = static_cast<int32_t>(static_cast<uint32_t>(toInt64(L, value)));
            ok = guarded(failure, [&] { s->write(v); });
            break;
        }
        case kUInt32: {
            // readValue shows 4294967295 as -1, and this cast turns -1 back into the same 32 bits.
            auto v = static_cast<uint32_t>(toInt64(L, value));
            ok = guarded(failure, [&] { s->write(v); });
            break;
        }
        case kFloat: {
            auto v = static_cast<float>(lua_tonumber(L, value));
            ok = guarded(failure, [&] { s->write(v); });
            break;
        }
        case kInt64: {
            int64_t v = toInt64(L, value);
            ok = guarded(failure, [&] { s->write(v); });
            break;
        }
        case kString: {
            if (!lua_isstring(L, value)) return luaL_error(L, "_write_value PT_String is 0x00000000");
            // Converting in place would change the caller's value, which is returned at the end.
            lua_pushvalue(L, value);  // a number is turned into its text on the copy
            size_t length = 0;
            const char* bytes = lua_tolstring(L, -1, &length);
            // The 16-bit length wraps, as the stream's string writer does.
            auto n = static_cast<uint16_t>(length);
            // Prefix and data use the same n, so they agree even after a wrap: 70000 bytes are
            // written as length 4464 followed by the first 4464 bytes.
            ok = guarded(failure, [&] {
                s->write(n);
                if (n) s->writeData(bytes, n);
            });
            // Popped only after the write, because the copy on the stack keeps bytes valid.
            lua_pop(L, 1);
            break;
        }
        case kDouble: {
            double v = lua_tonumber(L, value);
            ok = guarded(failure, [&] { s->write(v); });
            break;
        }
        case kRealInt64: {
            // lua_isstring is true for numbers as well, so a number is taken by its text and its
            // digits are read as hex.
            if (!lua_isstring(L, value)) return luaL_error(L, "_write_value PT_RealInt64 is 0x00000000");
            lua_pushvalue(L, value);
            size_t length = 0;
            const char* text = lua_tolstring(L, -1, &length);
            int64_t v = parseHex64(text, length);
            // The text is no longer needed once parsed, so the copy goes before the write.
            lua_pop(L, 1);
            ok = guarded(failure, [&] { s->write(v); });
            break;
        }
        default:  // 12 included: sub-streams are not written by scripts
            return luaL_error(L, "_write_value LUA_TNUMBER : argument type[%d] is wrong", code);
    }
    if (!ok) return raise(L, failure);
    // Leaves the written value on top, and that is what the script gets back.
    lua_settop(L, value);
    return 1;
}

// --- sizes and data ---

int stream_getReadSize(lua_State* L) {
    NetStream* s = checkStream(L, -1);
    const MemoryDataStreamPtr& b = s->stream();
    // A stream without a buffer counts as size 0, while the data getters below raise an error for
    // it.
    lua_pushinteger(L, b.isNull() ? 0 : static_cast<lua_Integer>(b->readable()));
    return 1;
}

int stream_getWriteSize(lua_State* L) {
    NetStream* s = checkStream(L, -1);
    const MemoryDataStreamPtr& b = s->stream();
    lua_pushinteger(L, b.isNull() ? 0 : static_cast<lua_Integer>(b->written()));
    return 1;
}

int stream_reset(lua_State* L) {
    NetStream* s = checkStream(L, -1);
    MemoryDataStreamPtr b = s->stream();
    // Moves the reader back by its own distance from the start: a cursor 12 bytes in seeks by -12.
    // Written data stays, so it can be read again.
    if (!b.isNull()) b->seekReader(-static_cast<int64_t>(b->readCursor() - b->data()));
    return 1;
}

int stream_getReadData(lua_State* L) {
    NetStream* s = checkStream(L, -1);
    const MemoryDataStreamPtr& b = s->stream();
    if (b.isNull()) return luaL_error(L, "NetStream has no buffer");
    // Copies the unread bytes, zero bytes included, without moving the read cursor.
    lua_pushlstring(L, reinterpret_cast<const char*>(b->readCursor()), b->readable());
    return 1;
}

int stream_getWriteData(lua_State* L) {
    NetStream* s = checkStream(L, -1);
    const MemoryDataStreamPtr& b = s->stream();
    if (b.isNull()) return luaL_error(L, "NetStream has no buffer");
    // Starts at the beginning of the buffer, so bytes already read are included.
    lua_pushlstring(L, reinterpret_cast<const char*>(b->data()), b->written());
    return 1;
}

int stream_loadXMLBin(lua_State* L) { return loadXMLBin(L, luaL_checkstring(L, -1)); }

const luaL_Reg kFunctions[] = {
    {"new", stream_new},
    {"delete", stream_delete},
    {"newValue", stream_newValue},
    {"readValue", stream_readValue},
    {"writeValue", stream_writeValue},
    {"getReadSize", stream_getReadSize},
    {"getWriteSize", stream_getWriteSize},
    {"reset", stream_reset},
    {"getReadData", stream_getReadData},
    {"getWriteData", stream_getWriteData},
    {"loadXMLBin", stream_loadXMLBin},
    {nullptr, nullptr},
};

}  // namespace

// index locates the value, while arg is only the number shown in the error text. Both error calls
// leave by longjmp, so a pointer that is returned was found in the list.
NetStream* checkNetStream(lua_State* L, int index, int arg) {
    // Full userdata is refused here, though lua_touserdata would answer for it.
    void* p = lua_type(L, index) == LUA_TLIGHTUSERDATA ? lua_touserdata(L, index) : nullptr;
    if (!p) luaL_argerror(L, arg, "is not a NetStream");
    // The address is looked up without being dereferenced, since a script can hold a pointer to a
    // stream that is already deleted.
    if (!LiveStreams::find(p, nullptr)) luaL_error(L, "invalid NetStream");
    return static_cast<NetStream*>(p);
}

// Streams get no metatable, so scripts call these functions through the table with the stream as
// an argument.
int luaopen_netstream(lua_State* L) {
    luaL_newlib(L, kFunctions);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "NetStream");
    return 1;
}

// Prints the slots from bottom to top and leaves the stack as it was.
void StackDump(lua_State* L) {
    int top = lua_gettop(L);
    std::printf("The Length of stack is %d/n\n", top);
    for (int i = 1; i <= top; ++i) {
        int t = lua_type(L, i);
        std::printf("%d , %s:", i, lua_typename(L, t));
        switch (t) {
            case LUA_TNIL: std::printf("Is NULL"); break;
            case LUA_TBOOLEAN: std::printf(lua_toboolean(L, i) ? "true" : "false"); break;
            case LUA_TNUMBER: std::printf("%f", lua_tonumber(L, i)); break;
            // Reached only for real strings, so lua_tostring does not convert a number in place.
            case LUA_TSTRING: std::printf("%s", lua_tostring(L, i)); break;
            default: std::printf("%p", lua_topointer(L, i)); break;
        }
        std::printf("\n");
    }
}
