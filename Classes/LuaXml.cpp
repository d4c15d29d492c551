#include "Classes/LuaXml.h"

#include <lua.hpp>

#include <cstring>
#include <string>
#include <vector>

#include "Classes/LuaXmlCodes.h"
#include "Classes/LuaXmlTokenizer.h"
#include "platform/engine/FileUtils.h"

// Lua errors unwind with longjmp: no C++ object with a destructor may be alive where a
// Lua call can raise (argument checks, lua_error). Only memory errors remain possible
// while a document is built.

namespace {

// Stack slots of eval while it builds: the two values every element's metatable gets,
// then the open element tables, the root first.
constexpr int kIndexSlot = 1;
constexpr int kToStringSlot = 2;
constexpr int kFirstElementSlot = 3;

class ElementBuilder {
public:
    explicit ElementBuilder(lua_State* L) : m_L(L) {}

    // Runs the tokens; returns the number of element tables left on the stack.
    int build(LuaXmlTokenizer& tokens) {
        LuaXmlTokenizer::Token token;
        while (tokens.next(token)) {
            if (token.kind == LuaXmlTokenizer::ElementOpen) {
                if (!openElement() || !readStartTag(tokens)) break;
            } else if (token.kind == LuaXmlTokenizer::ElementEnd) {
                if (!closeElement()) break;
            } else if (token.kind == LuaXmlTokenizer::Text) {
                appendText(token);
            }
        }
        return lua_gettop(m_L) - (kFirstElementSlot - 1);
    }

private:
    // False when the document is over: a second root, or no room for one more level.
    bool openElement() {
        if (!lua_checkstack(m_L, 4)) return false;
        if (!m_counts.empty()) {
            lua_newtable(m_L);
            lua_pushvalue(m_L, -1);
            lua_rawseti(m_L, -3, ++m_counts.back());
        } else if (!m_rootMade) {
            lua_newtable(m_L);
            m_rootMade = true;
        } else {
            return false;
        }
        m_counts.push_back(0);
        lua_createtable(m_L, 0, 2);
        lua_pushvalue(m_L, kIndexSlot);
        lua_setfield(m_L, -2, "__index");
        lua_pushvalue(m_L, kToStringSlot);
        lua_setfield(m_L, -2, "__tostring");
        lua_setmetatable(m_L, -2);
        return true;
    }

    // The tag name and attributes up to the end of the start tag. False when the
    // document is over.
    bool readStartTag(LuaXmlTokenizer& tokens) {
        LuaXmlTokenizer::Token token;
        bool first = true;
        while (tokens.next(token)) {
            if (token.kind == LuaXmlTokenizer::StartTagEnd) return true;
            if (token.kind == LuaXmlTokenizer::ElementEnd) return closeElement();
            if (token.kind != LuaXmlTokenizer::Text) continue;
            if (first) {
                lua_pushlstring(m_L, token.data, token.size);
                lua_rawseti(m_L, -2, 0);
                first = false;
                continue;
            }
            setAttribute(token);
        }
        closeElement();
        return false;
    }

    // name="value": the value without its first and last characters (the quotes),
    // decoded. A token without "=" is ignored.
    void setAttribute(const LuaXmlTokenizer::Token& token) {
        const void* equals = std::memchr(token.data, '=', token.size);
        if (!equals) return;
        size_t nameLength = static_cast<size_t>(static_cast<const char*>(equals) - token.data);
        size_t valueLength = token.size - nameLength - 1;
        lua_pushlstring(m_L, token.data, nameLength);
        if (valueLength < 2) {
            lua_pushliteral(m_L, "");
        } else {
            pushDecoded(token.data + nameLength + 2, valueLength - 2);
        }
        lua_rawset(m_L, -3);
    }

    void appendText(const LuaXmlTokenizer::Token& token) {
        if (m_counts.empty()) return;  // text outside the root
        pushDecoded(token.data, token.size);
        lua_rawseti(m_L, -2, ++m_counts.back());
    }

    // False when the root ends (the document is over).
    bool closeElement() {
        if (m_counts.size() <= 1) return false;
        m_counts.pop_back();
        lua_pop(m_L, 1);
        return true;
    }

    void pushDecoded(const char* data, size_t size) {
        std::string decoded = LuaXmlCodes::instance().decode(data, size);
        lua_pushlstring(m_L, decoded.data(), decoded.size());
    }

    lua_State* m_L;
    std::vector<int> m_counts;  // content items of each open element
    bool m_rootMade = false;
};

// Pushes the two values every element's metatable gets. May raise (a metamethod of the
// globals), so it runs before any C++ object is made.
void pushMetatableValues(lua_State* L) {
    lua_getglobal(L, "xml");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "str");
    } else {
        lua_pushnil(L);
    }
}

// Clears the stack but for the two values pushed last, then leaves the element tables of
// the text on it. The text is a copy: the arguments are gone from the stack.
int evaluate(lua_State* L, const std::string& text) {
    int top = lua_gettop(L);
    lua_copy(L, top - 1, kIndexSlot);
    lua_copy(L, top, kToStringSlot);
    lua_settop(L, kToStringSlot);
    LuaXmlTokenizer tokens(text.data(), text.size());
    ElementBuilder builder(L);
    return builder.build(tokens);
}

int xmlEval(lua_State* L) {
    const char* data = nullptr;
    size_t length = 0;
    if (lua_type(L, 1) == LUA_TLIGHTUSERDATA) {
        data = static_cast<const char*>(lua_touserdata(L, 1));
        length = data ? std::strlen(data) : 0;
    } else if (lua_type(L, 1) == LUA_TUSERDATA) {
        // At most the userdata's own size, also when it holds no NUL.
        data = static_cast<const char*>(lua_touserdata(L, 1));
        length = strnlen(data, lua_rawlen(L, 1));
    } else {
        data = luaL_checklstring(L, 1, &length);
    }
    pushMetatableValues(L);
    std::string text(data ? data : "", length);
    return evaluate(L, text);
}

int xmlLoad(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    pushMetatableValues(L);
    unsigned long size = 0;
    unsigned char* data = engine::FileUtils::getInstance()->getFileData(name, "r", &size);
    if (!data) return luaL_error(L, "LuaXml ERROR: \"%s\" file error or file not found!", name);
    // The text ends at its first NUL, as for any NUL-terminated buffer handed to eval.
    const char* bytes = reinterpret_cast<const char*>(data);
    std::string text(bytes, strnlen(bytes, size));
    delete[] data;
    return evaluate(L, text);
}

void pushEncoded(lua_State* L, const char* text, size_t length) {
    std::string encoded = LuaXmlCodes::instance().encode(text, length);
    lua_pushlstring(L, encoded.data(), encoded.size());
}

// False when the decoded text has a code already.
bool addCode(const char* decoded, size_t decodedLength, const char* encoded, size_t encodedLength) {
    LuaXmlCodes& codes = LuaXmlCodes::instance();
    std::string key(decoded, decodedLength);
    if (codes.hasDecoded(key)) return false;
    codes.add(key, std::string(encoded, encodedLength));
    return true;
}

int xmlEncode(lua_State* L) {
    if (lua_gettop(L) != 1) return 0;
    size_t length = 0;
    const char* s = luaL_checklstring(L, 1, &length);
    pushEncoded(L, s, length);
    return 1;
}

int xmlRegisterCode(lua_State* L) {
    size_t decodedLength = 0, encodedLength = 0;
    const char* decoded = luaL_checklstring(L, 1, &decodedLength);
    const char* encoded = luaL_checklstring(L, 2, &encodedLength);
    if (decodedLength == 0 || encodedLength == 0) return luaL_error(L, "LuaXml ERROR: code must not be empty.");
    if (!addCode(decoded, decodedLength, encoded, encodedLength))
        return luaL_error(L, "LuaXml ERROR: code already exists.");
    return 0;
}

const luaL_Reg kFunctions[] = {
    {"load", xmlLoad},
    {"eval", xmlEval},
    {"encode", xmlEncode},
    {"registerCode", xmlRegisterCode},
    {nullptr, nullptr},
};

}  // namespace

int luaopen_LuaXML_lib(lua_State* L) {
    LuaXmlCodes::instance();
    luaL_newlib(L, kFunctions);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "xml");
    return 1;
}
