#pragma once
// How string keys hash. String keys recompute a case-sensitive hash on every call;
// StringI and pointer keys use the string's cached 24-bit case-insensitive hash.

#include <cstdint>

#include "swf/core/String.h"
#include "swf/core/StringPointer.h"

namespace swf {

struct string_hash_functor {
    uint32_t operator()(const String& key) const {
        const char* text = key.c_str();
        uint32_t h = 5381;
        for (int i = key.length(); i > 0; --i) h = (h * 33) ^ static_cast<unsigned char>(text[i - 1]);
        return h;
    }
};

struct stringi_hash_functor {
    uint32_t operator()(const StringI& key) const { return static_cast<uint32_t>(key.getHashi()); }
};

struct string_pointer_hash_functor {
    uint32_t operator()(const StringPointer& key) const { return static_cast<uint32_t>(key.pointer->getHashi()); }
    uint32_t operator()(const StringIPointer& key) const { return static_cast<uint32_t>(key.pointer->getHashi()); }
};

}  // namespace swf
