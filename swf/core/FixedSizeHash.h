#pragma once
// sdbm over the bytes of a key object, last byte first: the hash of integer, pointer and
// small record keys.

#include <cstddef>
#include <cstdint>

namespace swf {

template <class T>
struct fixed_size_hash {
    uint32_t operator()(const T& key) const {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&key);
        uint32_t h = 5381;
        for (size_t i = sizeof(T); i > 0; --i) h = h * 65599u + bytes[i - 1];
        return h;
    }
};

}  // namespace swf
