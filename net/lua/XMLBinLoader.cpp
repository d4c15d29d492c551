#include "net/lua/XMLBinLoader.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "net/MemoryDataStream.h"
#include "net/NetStream.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Geometry.h"
#include "platform/tolua/ToluaBinding.h"

namespace {

constexpr int kMaxNesting = 64;

// The file's bytes and the stream over them, owned by a Lua userdata: a Lua error (an
// unknown kind, a memory error) unwinds freely and the collector frees them; on success
// they are freed at once.
struct XMLBinFile {
    unsigned char* bytes;
    NetStream* stream;
    MemoryDataStream* data;  // the stream's buffer, borrowing bytes
};

int freeXMLBinFile(lua_State* L) {
    auto* file = static_cast<XMLBinFile*>(lua_touserdata(L, 1));
    delete file->stream;
    file->stream = nullptr;
    delete[] file->bytes;
    file->bytes = nullptr;
    return 0;
}

// Everything the readers need; plain data only.
struct Reader {
    lua_State* L;
    const char* path;
    NetStream* stream;
    MemoryDataStream* data;

    bool atEnd() const { return data->readable() == 0; }
    const uint8_t* position() const { return data->readCursor(); }

    template <class T>
    T read() {
        T v{};
        stream->read(v);
        return v;
    }

    // A string straight into a Lua buffer; past the end it is empty.
    void pushString() {
        uint16_t n = read<uint16_t>();
        luaL_Buffer b;
        char* p = luaL_buffinitsize(L, &b, n);
        if (stream->readData(p, n) == 0) n = 0;
        luaL_pushresultsize(&b, n);
    }

    void skipString() {
        uint16_t n = read<uint16_t>();
        data->seekReader(n);
    }

    void pushValue(int kind, int depth);
    void pushDynamicValue(int depth);
};

void Reader::pushDynamicValue(int depth) {
    if (depth > kMaxNesting) luaL_error(L, "XMLBin file[%s]: values nested too deeply", path);
    luaL_checkstack(L, 4, "XMLBin values nested too deeply");
    int tag = read<int8_t>();
    if (tag != 4) {
        pushValue(tag, depth + 1);
        return;
    }
    uint32_t count = read<uint32_t>();
    lua_newtable(L);
    for (uint32_t i = 0; i < count && !atEnd(); ++i) {
        const uint8_t* before = position();
        pushDynamicValue(depth + 1);
        pushDynamicValue(depth + 1);
        if (position() == before) {  // the rest of the data holds no whole value
            lua_pop(L, 2);
            break;
        }
        bool badKey = lua_type(L, -2) == LUA_TNUMBER && std::isnan(lua_tonumber(L, -2));
        if (badKey) {
            lua_pop(L, 2);
            continue;
        }
        lua_rawset(L, -3);
    }
}

void Reader::pushValue(int kind, int depth) {
    switch (kind) {
        case 1:
        case 8:
        case 9:
            pushString();
            return;
        case 2:
            lua_pushboolean(L, read<bool>());
            return;
        case 3:
            lua_pushnumber(L, read<double>());
            return;
        case 4:
        case 7:
            pushDynamicValue(depth);
            return;
        case 5: {
            float x = read<float>();
            float y = read<float>();
            tolua_pushcopy(L, engine::Point(x, y), "Point");
            return;
        }
        case 6: {
            uint8_t r = read<uint8_t>();
            uint8_t g = read<uint8_t>();
            uint8_t b = read<uint8_t>();
            tolua_pushcopy(L, engine::Color3B(r, g, b), "Color3B");
            return;
        }
        default:
            luaL_error(L, "XMLBin file[%s]: unknown value kind [%d]", path, kind);
    }
}

// Reads the whole file; the result table is left on top.
void readRows(Reader& r, size_t fileSize) {
    lua_State* L = r.L;
    r.skipString();
    r.read<int16_t>();
    int columnCount = r.read<int16_t>();

    lua_newtable(L);  // column names
    int names = lua_gettop(L);
    lua_newtable(L);  // column kinds
    int kinds = names + 1;
    int columns = 0;
    for (int i = 0; i < columnCount && !r.atEnd(); ++i) {
        const uint8_t* before = r.position();
        r.pushString();
        lua_rawseti(L, names, ++columns);
        lua_pushinteger(L, r.read<uint8_t>());
        lua_rawseti(L, kinds, columns);
        if (r.position() == before) break;
    }

    lua_newtable(L);
    int result = lua_gettop(L);
    int rows = 0;
    // Rows without columns take no bytes: they are bounded by the file size instead.
    size_t emptyRowsLeft = fileSize;
    uint32_t groupCount = r.read<uint32_t>();
    for (uint32_t g = 0; g < groupCount && !r.atEnd(); ++g) {
        const uint8_t* groupStart = r.position();
        uint32_t rowCount = r.read<uint32_t>();
        if (r.position() == groupStart) break;  // not even a count left
        for (uint32_t i = 0; i < rowCount; ++i) {
            if (columns > 0 && r.atEnd()) break;
            if (columns == 0 && emptyRowsLeft == 0) break;
            if (columns == 0) --emptyRowsLeft;
            const uint8_t* rowStart = r.position();
            lua_createtable(L, 0, columns);
            for (int c = 1; c <= columns; ++c) {
                lua_rawgeti(L, names, c);
                lua_rawgeti(L, kinds, c);
                int kind = static_cast<int>(lua_tointeger(L, -1));
                lua_pop(L, 1);
                r.pushValue(kind, 0);
                lua_settable(L, -3);
            }
            if (columns > 0 && r.position() == rowStart) {  // the rest holds no whole value
                lua_pop(L, 1);
                break;
            }
            lua_rawseti(L, result, ++rows);
        }
    }
    lua_replace(L, names);  // the result takes the place of the column tables
    lua_settop(L, names);
}

}  // namespace

namespace {

// Pushes a userdata that owns the file's bytes from now on.
XMLBinFile* pushOwner(lua_State* L) {
    auto* file = static_cast<XMLBinFile*>(lua_newuserdata(L, sizeof(XMLBinFile)));
    file->bytes = nullptr;
    file->stream = nullptr;
    file->data = nullptr;
    lua_newtable(L);
    lua_pushcfunction(L, freeXMLBinFile);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    return file;
}

// The owner is on top of the stack with the bytes in it; leaves the rows in its place.
int readOwnedFile(lua_State* L, XMLBinFile* file, unsigned long size, const char* path) {
    int owner = lua_gettop(L);
    try {
        file->data = new NoFreeDataStream(file->bytes, static_cast<uint32_t>(size), true);
        MemoryDataStreamPtr borrowed(file->data);
        file->stream = new NetStream(borrowed, NetStream::kLittleEndian);
    } catch (const std::bad_alloc&) {
        file->stream = nullptr;
    }
    if (!file->stream) return luaL_error(L, "not enough memory");

    Reader reader{L, path, file->stream, file->data};
    readRows(reader, size);

    // Done: the bytes go now, not at the next collection.
    lua_pushcfunction(L, freeXMLBinFile);
    lua_pushvalue(L, owner);
    lua_call(L, 1, 0);
    lua_remove(L, owner);
    return 1;
}

}  // namespace

int loadXMLBin(lua_State* L, const char* path) {
    XMLBinFile* file = pushOwner(L);
    unsigned long size = 0;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    file->bytes = files ? files->getFileData(path, "rb", &size) : nullptr;
    if (!file->bytes || size == 0 || size > UINT32_MAX)
        return luaL_error(L, "cannot open XMLBin file[%s]", path);
    return readOwnedFile(L, file, size, path);
}

int loadXMLBinData(lua_State* L, const void* bytes, size_t size, const char* name) {
    XMLBinFile* file = pushOwner(L);
    if (size == 0 || size > UINT32_MAX) return luaL_error(L, "cannot open XMLBin file[%s]", name);
    file->bytes = new (std::nothrow) unsigned char[size];
    if (!file->bytes) return luaL_error(L, "not enough memory");
    std::memcpy(file->bytes, bytes, size);
    return readOwnedFile(L, file, size, name);
}
