// Lua module "expat".
//
// The callbacks run through the script engine's execute with all results, so a script
// error in one is logged there and parsing goes on.

#include "Classes/LuaExpat.h"

#include <expat.h>

#include <algorithm>
#include <string>

#include "platform/engine/FileUtils.h"
#include "platform/engine/Log.h"
#include "platform/script/LuaStack.h"

namespace {

constexpr int kOnStart = 2, kOnEnd = 3, kOnText = 4;

struct ParseState {
    lua_State* L;
    bool stopped;
};

// Calls the function at index with the nargs values on top; a single true result stops
// the parse's callbacks.
void callBack(ParseState* state, int index, int nargs) {
    lua_State* L = state->L;
    lua_pushvalue(L, index);
    lua_insert(L, -(nargs + 1));
    int base = lua_gettop(L) - nargs - 1;
    int results = engine::LuaStack::executeFunction(L, nargs, false);
    if (results == 1 && lua_toboolean(L, -1)) state->stopped = true;
    lua_settop(L, base);
}

void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** attributes) {
    auto* state = static_cast<ParseState*>(user);
    if (state->stopped) return;
    lua_State* L = state->L;
    lua_pushstring(L, name);
    lua_newtable(L);
    for (size_t i = 0; attributes && attributes[i] && attributes[i + 1]; i += 2) {
        lua_pushstring(L, attributes[i + 1]);
        lua_setfield(L, -2, attributes[i]);
    }
    callBack(state, kOnStart, 2);
}

void XMLCALL onEnd(void* user, const XML_Char* name) {
    auto* state = static_cast<ParseState*>(user);
    if (state->stopped) return;
    lua_pushstring(state->L, name);
    callBack(state, kOnEnd, 1);
}

void XMLCALL onText(void* user, const XML_Char* text, int length) {
    auto* state = static_cast<ParseState*>(user);
    if (state->stopped) return;
    lua_pushlstring(state->L, text, static_cast<size_t>(length));
    callBack(state, kOnText, 1);
}

// Parses text with the callbacks at 2, 3 and 4 that are given; pushes the results.
int parse(lua_State* L, const char* text, size_t length) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) {
        lua_pushnil(L);
        lua_pushstring(L, "Unable to create a new Expat Parser");
        return 2;
    }
    ParseState state{L, false};
    XML_SetUserData(parser, &state);
    bool start = !lua_isnoneornil(L, kOnStart), end = !lua_isnoneornil(L, kOnEnd);
    if (start || end) XML_SetElementHandler(parser, start ? onStart : nullptr, end ? onEnd : nullptr);
    if (!lua_isnoneornil(L, kOnText)) XML_SetCharacterDataHandler(parser, onText);
    lua_settop(L, kOnText);  // the callbacks stay at their indexes for the whole parse
    bool ok = XML_Parse(parser, text, static_cast<int>(length), 1) == XML_STATUS_OK;
    if (ok) {
        XML_ParserFree(parser);
        lua_pushboolean(L, 1);
        return 1;
    }
    std::string message = "parsing data[[\r\n" + std::string(text, length) + "\r\n]] error:" +
                          XML_ErrorString(XML_GetErrorCode(parser)) + " at line " +
                          std::to_string(XML_GetCurrentLineNumber(parser));
    XML_ParserFree(parser);
    engine::printLogText(message.c_str());
    lua_pushnil(L);
    lua_pushlstring(L, message.data(), message.size());
    return 2;
}

int eval(lua_State* L) {
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    return parse(L, text, length);
}

int load(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    unsigned long size = 0;
    unsigned char* data = engine::FileUtils::getInstance()->getFileData(name, "rb", &size);
    if (!data) {
        engine::printLog("error open xml:%s", name);
        lua_pushnil(L);
        lua_pushfstring(L, "error open xml:%s", name);
        return 2;
    }
    // Held by Lua while parsing, so a raised error cannot leak it.
    auto* text = static_cast<char*>(lua_newuserdata(L, size > 0 ? size : 1));
    std::copy(data, data + size, text);
    delete[] data;
    lua_replace(L, 1);  // the name is no longer needed; the buffer stays alive at 1
    return parse(L, text, size);
}

const luaL_Reg kFunctions[] = {
    {"load", load},
    {"eval", eval},
    {nullptr, nullptr},
};

}  // namespace

int luaopen_expat(lua_State* L) {
    luaL_newlib(L, kFunctions);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "expat");
    return 1;
}
