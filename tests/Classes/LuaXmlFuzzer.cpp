// Feeds arbitrary bytes to the xml module's tokenizer, to xml.eval and to the codes.

#include <lua.hpp>

#include <cstddef>
#include <cstdint>

#include "Classes/LuaXml.h"
#include "Classes/LuaXmlCodes.h"
#include "Classes/LuaXmlTokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);

    LuaXmlTokenizer tokens(text, size);
    LuaXmlTokenizer::Token token;
    size_t count = 0;
    while (tokens.next(token)) {
        if (token.kind == LuaXmlTokenizer::Text && token.size == 0) __builtin_trap();
        ++count;
    }
    if (count > size) __builtin_trap();  // every token takes at least one byte

    const LuaXmlCodes& codes = LuaXmlCodes::instance();
    std::string encoded = codes.encode(text, size);
    if (codes.decode(encoded.data(), encoded.size()) != std::string(text, size)) __builtin_trap();

    // A state of its own for every input keeps the fuzzer's leak check meaningful.
    lua_State* L = luaL_newstate();
    luaopen_LuaXML_lib(L);
    lua_getfield(L, -1, "eval");
    lua_pushlstring(L, text, size);
    if (lua_pcall(L, 1, LUA_MULTRET, 0) != LUA_OK) __builtin_trap();
    lua_close(L);
    return 0;
}
