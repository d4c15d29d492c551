// The resource store's whole-file read of an 8 MiB scrambled file (page cache warm),
// next to a plain read plus copy of the same file; and FilePackage's LZMA container
// decoding of 16 MiB of text next to `xz --format=lzma -d` on the same data.

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Classes/FileUtilsPackage.h"
#include "Classes/LuaFilePackage.h"
#include "bench/support/Ratio.h"
#include "tests/support/Files.h"
#include "tests/support/package/TestPackage.h"

namespace {

// Sizes double as the byte counts reported per iteration, so the fixtures must produce exactly
// this much data for the throughput to be right.
constexpr size_t kFileSize = 8 * 1024 * 1024;
constexpr size_t kTextSize = 16 * 1024 * 1024;

struct StoreFixture {
    StoreFixture() {
        std::string content(kFileSize, '\0');
        // Multiplying the index and keeping bits 13 to 20 gives varied bytes that are the same on
        // each run. For i = 1 the product 2654435761 shifted by 13 is 324027, whose low byte is
        // 0xBB.
        for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 2654435761u) >> 13);
        pkg.add("data/big.bin", content);
        pkg.buildWritable();
        pkg.install();
        store = new FileUtilsPackage;
        // The path of the stored file itself, so that the reference can open it with stdio and
        // bypass the store.
        storagePath = pkg.filesDir() + "/" + pkg.md5Of("data/big.bin");
    }
    testsupport::TestPackage pkg;
    FileUtilsPackage* store;
    std::string storagePath;
};

// Built on the first call and kept until the process ends. Callers fetch it before their timed
// loop, which keeps the setup out of the measurement.
StoreFixture& fixture() {
    static StoreFixture* f = new StoreFixture;
    return *f;
}

void BM_StoreGetFileData(benchmark::State& state) {
    StoreFixture& f = fixture();
    for (auto _ : state) {
        unsigned long size = 0;
        unsigned char* data = f.store->getFileData("big.bin", "rb", &size);
        benchmark::DoNotOptimize(data);
        // The returned buffer belongs to the caller. Freeing it here is part of the timed work, as
        // it is in the reference loop.
        delete[] data;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_StoreGetFileData)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReadPlusCopy(benchmark::State& state) {
    StoreFixture& f = fixture();
    for (auto _ : state) {
        FILE* file = std::fopen(f.storagePath.c_str(), "rb");
        std::fseek(file, 0, SEEK_END);
        long length = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        auto* buffer = new unsigned char[length];
        size_t n = std::fread(buffer, 1, static_cast<size_t>(length), file);
        std::fclose(file);
        // A second buffer and a memcpy of the n bytes actually read stand in for a read that hands
        // out its own copy.
        auto* copy = new unsigned char[length];
        std::memcpy(copy, buffer, n);
        benchmark::DoNotOptimize(copy);
        delete[] buffer;
        delete[] copy;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_ReadPlusCopy)->UseRealTime()->Unit(benchmark::kMillisecond);

struct LzmaFixture {
    LzmaFixture() {
        std::string text;
        text.reserve(kTextSize);
        unsigned seed = 1;
        while (text.size() < kTextSize) {
            // Unsigned arithmetic wraps, so this generator repeats the same text on each run. From
            // seed 1 the next seed is 1103527590, which gives the line "item 1838 = value 71".
            seed = seed * 1103515245u + 12345u;
            text += "item " + std::to_string((seed >> 16) % 5000) + " = value " + std::to_string((seed >> 8) % 97) + "\n";
        }
        // The loop overshoots by part of a line; cutting back makes the text exactly kTextSize
        // bytes.
        text.resize(kTextSize);
        L = luaL_newstate();
        luaL_openlibs(L);
        luaopen_filepackage(L);
        lua_pop(L, 1);
        lua_pushlstring(L, text.data(), text.size());
        lua_setglobal(L, "input");
        // The result stays in the global "packed", where the timed chunk finds it again and the
        // collector cannot free it.
        luaL_dostring(L, "packed = FilePackage.compress(input)");
        lua_getglobal(L, "packed");
        size_t n = 0;
        const char* p = lua_tolstring(L, -1, &n);
        // Copied with its length, because compressed data may hold zero bytes. Of the container,
        // byte 0 is dropped below, bytes 1 to 8 are the size, 9 to 13 the properties, and the
        // stream starts at 14.
        std::string container(p, n);
        lua_pop(L, 1);
        // The same stream in the "alone" layout xz reads: properties, size, data.
        std::string alone = container.substr(9, 5) + container.substr(1, 8) + container.substr(14);
        alonePath = tmp.file("text.lzma");
        testsupport::writeFile(alonePath, alone);
    }
    // Holds the file that xz opens on each iteration, so it has to live as long as the fixture.
    testsupport::TempDir tmp;
    lua_State* L;
    std::string alonePath;
};

LzmaFixture& lzma() {
    static LzmaFixture* f = new LzmaFixture;
    return *f;
}

void BM_FilePackageUncompress(benchmark::State& state) {
    LzmaFixture& f = lzma();
    for (auto _ : state) {
        if (luaL_dostring(f.L, "local out = FilePackage.uncompress(packed)") != LUA_OK) state.SkipWithError("decode failed");
        // The chunk's result is a local, unreachable once the chunk returns. A full collection in
        // each iteration frees it, so decoded texts do not pile up; its cost is part of the
        // measured time.
        lua_gc(f.L, LUA_GCCOLLECT, 0);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTextSize));
}
BENCHMARK(BM_FilePackageUncompress)->UseRealTime()->Unit(benchmark::kMillisecond);

// Each iteration starts a shell and an xz process, and that start-up counts in the result. The
// work happens in a child process, so only real time captures it, not this process's CPU time.
void BM_XzLzmaDecode(benchmark::State& state) {
    LzmaFixture& f = lzma();
    std::string command = "xz --format=lzma -d -c " + f.alonePath + " > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("xz failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTextSize));
}
BENCHMARK(BM_XzLzmaDecode)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

GC_BENCHMARK_MAIN({{"BM_StoreGetFileData", "BM_ReadPlusCopy"}, {"BM_FilePackageUncompress", "BM_XzLzmaDecode"}})
