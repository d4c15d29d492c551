// The player's hash table with 100,000 interned names (insert, then lookup) next to
// std::unordered_map with the same keys, hash and equality; and the tag stream of a
// movie with a 10 MiB compressed body read through the zlib adapter (headers read, bodies
// skipped by closeTag) next to plain zlib inflate of the same body.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>
#include <zlib.h>

#include "bench/support/Ratio.h"
#include "swf/runtime/BufferedFile.h"
#include "swf/runtime/File.h"
#include "swf/core/Hash.h"
#include "swf/core/PermanentStringCache.h"
#include "swf/core/Rect.h"
#include "swf/core/Stream.h"
#include "swf/core/StringHashFunctors.h"
#include "swf/core/ZlibAdapter.h"

namespace {

constexpr int kNameCount = 100000;
constexpr size_t kBodySize = 10 * 1024 * 1024;

// ---- hash of interned names

struct Names {
    Names() {
        for (int i = 0; i < kNameCount; ++i) {
            char text[32];
            // The largest number is 99999 * 7919 = 791892081, which fits an int. The names are all
            // distinct, so each insert adds a new entry.
            std::snprintf(text, sizeof text, "member_%d", i * 7919);
            keys.push_back(swf::StringPointer(cache.get(swf::String(text))));
        }
        // Lookups in another order than the inserts, so that neither table gains from
        // having allocated its entries in lookup order.
        lookups = keys;
        // The fixed seed gives the same lookup order on each run.
        std::shuffle(lookups.begin(), lookups.end(), std::mt19937(5));
    }
    // Interns the names, and lives as long as the keys made from it.
    swf::PermanentStringCache cache;
    std::vector<swf::StringPointer> keys;
    std::vector<swf::StringPointer> lookups;
};

// Built once, on first use, and never destroyed. The benchmarks call it ahead of their timed
// loops, so creating the names is not measured.
Names& names() {
    static Names* n = new Names;
    return *n;
}

// Forwards to the player's own functor, so the two tables differ in their structure and not in the
// quality or cost of the hash.
struct StdHash {
    size_t operator()(const swf::StringPointer& key) const { return swf::string_pointer_hash_functor()(key); }
};
using PlayerTable = swf::hash<swf::StringPointer, int, swf::string_pointer_hash_functor>;
using StdTable = std::unordered_map<swf::StringPointer, int, StdHash>;

void BM_HashInsert(benchmark::State& state) {
    const auto& keys = names().keys;
    for (auto _ : state) {
        // A fresh table per iteration: growing from empty and tearing down are timed together with
        // the inserts. Neither this table nor the standard one is given a size in advance.
        PlayerTable table;
        for (int i = 0; i < kNameCount; ++i) table.add(keys[size_t(i)], i);
        benchmark::DoNotOptimize(table.size());
    }
    state.SetItemsProcessed(state.iterations() * kNameCount);
}
BENCHMARK(BM_HashInsert)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_UnorderedMapInsert(benchmark::State& state) {
    const auto& keys = names().keys;
    for (auto _ : state) {
        StdTable table;
        // emplace leaves an existing entry alone, but with distinct keys each call inserts, so the
        // work matches that of the add loop.
        for (int i = 0; i < kNameCount; ++i) table.emplace(keys[size_t(i)], i);
        benchmark::DoNotOptimize(table.size());
    }
    state.SetItemsProcessed(state.iterations() * kNameCount);
}
BENCHMARK(BM_UnorderedMapInsert)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_HashLookup(benchmark::State& state) {
    const auto& keys = names().keys;
    PlayerTable table;
    // Filled before the timed loop, so only lookups are measured.
    for (int i = 0; i < kNameCount; ++i) table.add(keys[size_t(i)], i);
    for (auto _ : state) {
        long sum = 0;
        for (const auto& key : names().lookups) {
            int value = 0;
            table.get(key, &value);
            // Summing the values and handing the sum to DoNotOptimize keeps the compiler from
            // dropping the lookups.
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kNameCount);
}
BENCHMARK(BM_HashLookup)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_UnorderedMapLookup(benchmark::State& state) {
    const auto& keys = names().keys;
    StdTable table;
    for (int i = 0; i < kNameCount; ++i) table.emplace(keys[size_t(i)], i);
    for (auto _ : state) {
        long sum = 0;
        for (const auto& key : names().lookups) {
            auto it = table.find(key);
            if (it != table.end()) sum += it->second;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kNameCount);
}
BENCHMARK(BM_UnorderedMapLookup)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- tag stream of a compressed movie

void putTag(std::vector<uint8_t>& out, int code, const std::vector<uint8_t>& body) {
    // A tag header is 16 bits, low byte first: the code above six bits of length. The length 0x3F
    // is a marker that a 32-bit length follows, so a body of exactly 63 bytes already takes the
    // long form. Code 26 with 10 bytes gives 0x068A, written 8A 06; code 2 with 100 bytes gives BF
    // 00, then 64 00 00 00.
    const uint32_t length = static_cast<uint32_t>(body.size());
    const bool longHeader = length >= 0x3F;
    const uint32_t header = (uint32_t(code) << 6) | (longHeader ? 0x3F : length);
    out.push_back(uint8_t(header));
    out.push_back(uint8_t(header >> 8));
    if (longHeader)
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(length >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
}

// A "CWS" movie: header, then about 10 MiB of tags of mixed sizes (small placement
// tags, mid-sized shapes and actions, a few large bitmaps), then End.
struct Movie {
    Movie() {
        std::mt19937 random(17);
        // These bytes are what readTagStream consumes ahead of the first tag: a rectangle and two
        // 16-bit values. The two places must stay in step.
        std::vector<uint8_t> body = {0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x00, 0x18, 0x01, 0x00};
        while (body.size() < kBodySize) {
            // Out of 100 draws about 60 give a body of 0 to 39 bytes, 37 one of 40 to 2039 and 3
            // one of 20000 to 219999. The same thresholds choose the tag code below.
            const unsigned kind = random() % 100;
            const size_t length =
                kind < 60 ? random() % 40 : kind < 97 ? 40 + random() % 2000 : 20000 + random() % 200000;
            std::vector<uint8_t> tagBody(length);
            // The products lie between 0 and 24 and are often zero, so the body compresses, unlike
            // evenly spread random bytes.
            for (auto& b : tagBody) b = static_cast<uint8_t>((random() % 7) * (random() % 5));
            putTag(body, kind < 60 ? 26 : kind < 97 ? 2 : 36, tagBody);
            ++tags;
        }
        // The End tag is not included in the count kept in tags.
        putTag(body, 0, {});
        uncompressed = body.size();
        // compressBound is the worst case, so the output buffer is large enough. compress then
        // replaces size with the real length, to which the buffer is cut.
        uLongf size = compressBound(uLong(body.size()));
        std::vector<uint8_t> packed(size);
        compress(packed.data(), &size, body.data(), uLong(body.size()));
        packed.resize(size);
        // The length field counts the 8 header bytes plus the body before compression, not the
        // size of the packed file.
        const uint32_t fileLength = static_cast<uint32_t>(body.size() + 8);
        file = {'C', 'W', 'S', 10};
        for (int i = 0; i < 4; ++i) file.push_back(uint8_t(fileLength >> (8 * i)));
        file.insert(file.end(), packed.begin(), packed.end());
    }
    std::vector<uint8_t> file;
    size_t uncompressed = 0;
    int tags = 0;
};

Movie& movie() {
    static Movie* m = new Movie;
    return *m;
}

// Reads every tag header of the movie; bodies are skipped by closeTag.
int readTagStream(bool buffered) {
    Movie& m = movie();
    // Opens the movie in memory, so no disk access is timed. The source must outlive the inflater
    // that reads from it.
    swf::File source(fmemopen(m.file.data(), m.file.size(), "rb"));
    // The first 8 bytes are stored uncompressed; the zlib stream begins right after them.
    source.seek(8);
    swf::File* inflater = swf::zlib_adapter::make_inflater(&source);
    swf::File* body = buffered ? swf::getBufferedFile(inflater) : inflater;
    swf::Stream stream(body, true);
    swf::Rect frame;
    // The rectangle and the two 16-bit values have to be read first, so that the stream stands at
    // the first tag header.
    frame.read(&stream);
    stream.readU16();
    stream.readU16();
    int tags = 0;
    // Counted in uncompressed bytes. It ends the loop even if no End tag turns up.
    const int end = static_cast<int>(m.uncompressed);
    while (stream.getPosition() < end) {
        const int code = stream.openTag();
        stream.closeTag();
        ++tags;
        if (code == 0) break;
    }
    // The buffer wraps the inflater, so it goes first. Without buffering, body is the inflater
    // itself and must not be deleted twice.
    if (buffered) delete body;
    delete inflater;
    return tags;
}

void BM_TagStreamThroughInflater(benchmark::State& state) {
    // Builds the movie before the clock starts; generating and compressing 10 MiB would otherwise
    // fall into the first iteration.
    movie();
    for (auto _ : state) benchmark::DoNotOptimize(readTagStream(false));
    state.SetBytesProcessed(int64_t(state.iterations() * movie().uncompressed));
    state.counters["tags"] = movie().tags;
}
BENCHMARK(BM_TagStreamThroughInflater)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_TagStreamBufferedInflater(benchmark::State& state) {
    movie();
    for (auto _ : state) benchmark::DoNotOptimize(readTagStream(true));
    state.SetBytesProcessed(int64_t(state.iterations() * movie().uncompressed));
}
BENCHMARK(BM_TagStreamBufferedInflater)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PlainInflate(benchmark::State& state) {
    Movie& m = movie();
    std::vector<uint8_t> out(64 * 1024);
    for (auto _ : state) {
        z_stream z;
        // Zeroed allocator fields make zlib use its default allocation functions.
        std::memset(&z, 0, sizeof z);
        inflateInit(&z);
        z.next_in = m.file.data() + 8;
        z.avail_in = static_cast<uInt>(m.file.size() - 8);
        size_t total = 0;
        int status = Z_OK;
        // Z_OK means there is more to do; the end of the stream or an error leaves the loop. Each
        // pass reuses the same 64 KiB buffer and adds the part that was filled.
        while (status == Z_OK) {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            status = inflate(&z, Z_NO_FLUSH);
            total += out.size() - z.avail_out;
        }
        inflateEnd(&z);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * m.uncompressed));
}
BENCHMARK(BM_PlainInflate)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

// Plain inflate is the reference for both tag stream runs, so those two ratios can be compared
// directly.
GC_BENCHMARK_MAIN({{"BM_HashInsert", "BM_UnorderedMapInsert"},
                   {"BM_HashLookup", "BM_UnorderedMapLookup"},
                   {"BM_TagStreamThroughInflater", "BM_PlainInflate"},
                   {"BM_TagStreamBufferedInflater", "BM_PlainInflate"}})
