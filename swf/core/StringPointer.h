#pragma once
// Hash keys that refer to a string by pointer (interned names). Both hash with the
// target's cached case-insensitive hash; StringPointer compares the bytes exactly,
// StringIPointer without regard to ASCII case.

#include <cstring>

#include "swf/core/String.h"

namespace swf {

struct StringPointer {
    const String* pointer = nullptr;

    StringPointer() = default;
    StringPointer(const String* target) : pointer(target) {}

    bool operator==(const StringPointer& other) const {
        if (pointer == other.pointer) return true;
        return std::strcmp(pointer->c_str(), other.pointer->c_str()) == 0;
    }
};

struct StringIPointer {
    const String* pointer = nullptr;

    StringIPointer() = default;
    StringIPointer(const String* target) : pointer(target) {}

    bool operator==(const StringIPointer& other) const {
        if (pointer == other.pointer) return true;
        return String::stricmp(pointer->c_str(), other.pointer->c_str()) == 0;
    }
};

}  // namespace swf
