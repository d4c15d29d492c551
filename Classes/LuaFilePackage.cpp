// Lua module "FilePackage".
//
// Binary data travels as Lua strings. Lua errors unwind with longjmp, so no C++ object
// with a destructor is alive across a call that can raise: arguments stay as C strings
// and buffers are Lua userdata (collected by Lua). C++ exceptions (the store's singleton
// assertion) are turned into Lua errors before they could cross a Lua frame.

#include "Classes/LuaFilePackage.h"

#include <Poco/Exception.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Classes/FileUtilsPackage.h"
#include "Classes/LzmaCodec.h"
#include "net/MemoryDataStream.h"
#include "net/NetStream.h"
#include "platform/engine/Log.h"

namespace {

constexpr size_t kHeaderSize = 14;  // flag, 64-bit length, 5 properties bytes
constexpr uint64_t kMaxUncompressed = 256ull * 1024 * 1024;
constexpr int kErrorMemory = 2;     // the LZMA SDK's SZ_ERROR_MEM

// The store, or a Lua error carrying the assertion's text when there is none.
FileUtilsPackage* store(lua_State* L) {
    char message[256] = {0};
    FileUtilsPackage* s = nullptr;
    try {
        s = &FileUtilsPackage::getSingleton();
    } catch (const Poco::Exception& e) {
        std::snprintf(message, sizeof message, "%s", e.displayText().c_str());
    }
    if (!s) luaL_error(L, "%s", message);
    return s;
}

// A malloc'd buffer held by a Lua userdata, so that a Lua error cannot leak it: the
// collector frees what the code did not.
struct OwnedBuffer {
    unsigned char* bytes;
};

void freeOwnedBuffer(OwnedBuffer* buffer) {
    std::free(buffer->bytes);
    buffer->bytes = nullptr;
}

int collectOwnedBuffer(lua_State* L) {
    freeOwnedBuffer(static_cast<OwnedBuffer*>(lua_touserdata(L, 1)));
    return 0;
}

OwnedBuffer* pushOwnedBuffer(lua_State* L) {
    auto* buffer = static_cast<OwnedBuffer*>(lua_newuserdata(L, sizeof(OwnedBuffer)));
    buffer->bytes = nullptr;
    if (luaL_newmetatable(L, "FilePackage.OwnedBuffer")) {
        lua_pushcfunction(L, collectOwnedBuffer);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    return buffer;
}

// The store's raw readers fill a Lua-owned buffer through this allocator.
unsigned char* pushBuffer(lua_State* L, unsigned long size) {
    return static_cast<unsigned char*>(lua_newuserdata(L, size > 0 ? size : 1));
}

// Storage names from scripts stay inside the APK's assets and the writable directory:
// no ".." component and no leading "/" (logged and refused).
bool insidePackage(const char* function, const char* name) {
    bool inside = name[0] != '/';
    for (const char* part = name; inside && *part;) {
        size_t length = std::strcspn(part, "/\\");
        if (length == 2 && part[0] == '.' && part[1] == '.') inside = false;
        part += length;
        if (*part) ++part;
    }
    if (!inside) engine::printLog("FilePackage.%s refused %s: not a name inside the package", function, name);
    return inside;
}

int isRomFileExist(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    FileUtilsPackage* s = store(L);
    lua_pushboolean(L, insidePackage("isRomFileExist", name) && s->isRomFileExist(name));
    return 1;
}

int isWritableFileExist(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    FileUtilsPackage* s = store(L);
    lua_pushboolean(L, insidePackage("isWritableFileExist", name) && s->isWritableFileExist(name));
    return 1;
}

// The raw bytes of a storage file, not descrambled, or nil (the store logs why).
typedef unsigned char* (FileUtilsPackage::*RawReader)(const std::string&, const FileUtilsPackage::Allocator&,
                                                       unsigned long*);

int pushRawData(lua_State* L, const char* function, RawReader reader) {
    const char* name = luaL_checkstring(L, 1);
    FileUtilsPackage* s = store(L);
    if (!insidePackage(function, name)) {
        lua_pushnil(L);
        return 1;
    }
    unsigned long size = 0;
    unsigned char* data = (s->*reader)(name, [L](unsigned long n) { return pushBuffer(L, n); }, &size);
    if (!data) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    return 1;
}

int getRomFileData(lua_State* L) { return pushRawData(L, "getRomFileData", &FileUtilsPackage::getRomFileDataImpl); }

int getWritableFileData(lua_State* L) {
    return pushRawData(L, "getWritableFileData", &FileUtilsPackage::getWritableFileDataImpl);
}

int getWritablePath(lua_State* L) {
    FileUtilsPackage* s = store(L);
    lua_pushstring(L, s->getWritablePath().c_str());
    return 1;
}

int addFile(lua_State* L) {
    luaL_checktype(L, 1, LUA_TBOOLEAN);
    bool isRom = lua_toboolean(L, 1) != 0;
    const char* origin = luaL_checkstring(L, 2);
    const char* name = luaL_checkstring(L, 3);
    const char* md5 = luaL_checkstring(L, 4);
    unsigned size = static_cast<unsigned>(luaL_checkinteger(L, 5));
    store(L)->addFile(isRom, origin, name, md5, size);
    return 0;
}

int isInited(lua_State* L) {
    lua_pushboolean(L, FileUtilsPackage::getSingletonPtr() != nullptr);
    return 1;
}

int scrambleCopy(lua_State* L) {
    size_t length = 0;
    const char* data = luaL_checklstring(L, 1, &length);
    auto* copy = static_cast<char*>(lua_newuserdata(L, length > 0 ? length : 1));
    if (length) std::memcpy(copy, data, length);
    FileUtilsPackage::encryptXor(copy, length);
    lua_pushlstring(L, copy, length);
    return 1;
}

int compress(lua_State* L) {
    size_t length = 0;
    const char* data = luaL_checklstring(L, 1, &length);
    int level = static_cast<int>(luaL_optinteger(L, 2, 5));
    unsigned dictSize = static_cast<unsigned>(luaL_optinteger(L, 3, 0));
    int lc = static_cast<int>(luaL_optinteger(L, 4, -1));
    int lp = static_cast<int>(luaL_optinteger(L, 5, -1));
    int pb = static_cast<int>(luaL_optinteger(L, 6, -1));
    int fb = static_cast<int>(luaL_optinteger(L, 7, -1));
    int numThreads = static_cast<int>(luaL_optinteger(L, 8, -1));

    auto* out = static_cast<unsigned char*>(lua_newuserdata(L, length + kHeaderSize));
    size_t packedLength = length;
    unsigned char props[kLzmaPropsSize];
    size_t propsSize = kLzmaPropsSize;
    int rc = length == 0 ? 1
                         : LzmaCompress(out + kHeaderSize, &packedLength, reinterpret_cast<const unsigned char*>(data),
                                        length, props, &propsSize, level, dictSize, lc, lp, pb, fb, numThreads);
    if (rc != 0) {
        // Stored form: the data did not shrink, or there was nothing to pack.
        out[0] = 0;
        if (length) std::memcpy(out + 1, data, length);
        lua_pushlstring(L, reinterpret_cast<const char*>(out), length + 1);
        return 1;
    }
    {
        MemoryDataStreamPtr header(new NoFreeDataStream(out, kHeaderSize, false));
        NetStream writer(header, NetStream::kLittleEndian);
        writer.write(true);
        writer.write(static_cast<int64_t>(length));
        writer.writeData(props, kLzmaPropsSize);
    }
    lua_pushlstring(L, reinterpret_cast<const char*>(out), kHeaderSize + packedLength);
    return 1;
}

int uncompress(lua_State* L) {
    size_t length = 0;
    const char* data = luaL_checklstring(L, 1, &length);
    if (length == 0) {
        lua_pushlstring(L, "", 0);
        return 1;
    }
    if (data[0] == 0) {
        lua_pushlstring(L, data + 1, length - 1);
        return 1;
    }
    if (length < kHeaderSize) {
        engine::printLog("FilePackage_uncompress failed , data size:%d", static_cast<int>(length));
        return 0;
    }
    bool flag = false;
    int64_t declared = 0;
    unsigned char props[kLzmaPropsSize] = {0};
    {
        MemoryDataStreamPtr header(new NoFreeDataStream(const_cast<char*>(data), kHeaderSize, true));
        NetStream reader(header, NetStream::kLittleEndian);
        reader.read(flag);
        reader.read(declared);
        reader.readData(props, kLzmaPropsSize);
    }
    uint64_t wanted = static_cast<uint32_t>(declared);  // the low 32 bits
    if (wanted > kMaxUncompressed) {
        engine::printLog("LzmaUncompress failed , data size:%d , result:%d", static_cast<int>(length), kErrorMemory);
        lua_pushnil(L);
        lua_pushinteger(L, kErrorMemory);
        return 2;
    }
    // The output grows as decoded data arrives: 14 bytes may declare 256 MiB.
    OwnedBuffer* out = pushOwnedBuffer(L);
    size_t produced = 0, consumed = length - kHeaderSize;
    int rc = LzmaUncompressGrowing(&out->bytes, &produced, static_cast<size_t>(wanted),
                                   reinterpret_cast<const unsigned char*>(data) + kHeaderSize, &consumed, props,
                                   kLzmaPropsSize);
    // A stream that ends before the declared length would leave bytes undefined.
    if (rc == 0 && produced < wanted) rc = 6;  // SZ_ERROR_INPUT_EOF
    if (rc != 0) {
        freeOwnedBuffer(out);
        engine::printLog("LzmaUncompress failed , data size:%d , result:%d", static_cast<int>(length), rc);
        lua_pushnil(L);
        lua_pushinteger(L, rc);
        return 2;
    }
    lua_pushlstring(L, out->bytes ? reinterpret_cast<const char*>(out->bytes) : "", static_cast<size_t>(wanted));
    freeOwnedBuffer(out);
    return 1;
}

int load(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    unsigned long size = 0;
    unsigned char* data = engine::FileUtils::getInstance()->getFileData(path, "rb", &size);
    if (!data) {
        lua_pushnil(L);
        return 1;
    }
    // Into a Lua-owned copy first, so a failing push cannot leak the store's buffer.
    auto* copy = static_cast<char*>(lua_newuserdata(L, size > 0 ? size : 1));
    if (size) std::memcpy(copy, data, size);
    delete[] data;
    lua_pushlstring(L, copy, size);
    return 1;
}

const luaL_Reg kFunctions[] = {
    {"isRomFileExist", isRomFileExist},
    {"getRomFileData", getRomFileData},
    {"isWritableFileExist", isWritableFileExist},
    {"getWritableFileData", getWritableFileData},
    {"getWritablePath", getWritablePath},
    {"addFile", addFile},
    {"isInited", isInited},
    {"encrypt", scrambleCopy},
    {"decrypt", scrambleCopy},
    {"compress", compress},
    {"uncompress", uncompress},
    {"load", load},
    {nullptr, nullptr},
};

}  // namespace

int luaopen_filepackage(lua_State* L) {
    luaL_newlib(L, kFunctions);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "FilePackage");
    return 1;
}
