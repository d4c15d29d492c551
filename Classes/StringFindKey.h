#pragma once
// Names of the skeletal runtime are never compared as text: each name is reduced once to
// three 32-bit hashes, and two names are the same when their keys are equal. The binary
// skeleton and atlas files carry the hashes instead of the names.
//
// For each byte b of the text (taken unsigned, up to the terminating zero), in 32-bit
// unsigned arithmetic: h0 = h0 * 13 ^ b from 5381, h1 = h1 * 31 + b from 5382,
// h2 = h2 * 131 ^ b from 5383. nonEmpty says the text had at least one byte.

#include <cstddef>
#include <cstdint>
#include <string>

struct StringFindKey {
    static constexpr uint32_t kSeed0 = 5381;
    static constexpr uint32_t kSeed1 = 5382;
    static constexpr uint32_t kSeed2 = 5383;

    uint32_t h0 = kSeed0;
    uint32_t h1 = kSeed1;
    uint32_t h2 = kSeed2;
    uint8_t nonEmpty = 0;

    // The key of the empty name.
    StringFindKey() = default;
    explicit StringFindKey(const char* text);
    explicit StringFindKey(const std::string& text) : StringFindKey(text.c_str()) {}
    // The key stored in binary data: its name is taken to have had a character.
    static StringFindKey fromHashes(uint32_t h0, uint32_t h1, uint32_t h2);

    bool empty() const { return nonEmpty == 0; }
    bool operator==(const StringFindKey& o) const {
        return h0 == o.h0 && h1 == o.h1 && h2 == o.h2 && nonEmpty == o.nonEmpty;
    }
    bool operator!=(const StringFindKey& o) const { return !(*this == o); }
};

static_assert(sizeof(StringFindKey) == 16, "a name key is three hashes and a flag");

// The table hash of a key is its first hash.
struct StringFindHashFunctor {
    size_t operator()(const StringFindKey& key) const { return key.h0; }
};
