#pragma once
// The player's string: UTF-8 bytes in a small value with up to 14 bytes inline, a cached
// 24-bit case-insensitive hash and a flag for strings owned for the player's lifetime.
//
// Storage: the first byte of a 16-byte area decides the form. Inline, it holds length + 1
// (1 to 15) and the text with its terminator follows. On the heap it holds 0xFF, followed
// by length + 1 and the pointer to a block whose capacity is the smallest multiple of 16
// above the length. The value holds no pointer into itself, so containers may move it
// bitwise. Texts never contain a zero byte; every operation stops at the first one.

#include <cstdint>

#include "swf/core/Array.h"

namespace swf {

class String {
public:
    static constexpr int kMaxInlineLength = 14;

    String();
    String(const char* text);
    // Exactly `length` bytes (none of them zero), terminated.
    String(const char* text, int length);
    // Copies the text and the source's hash (computed first when needed), not the flag.
    String(const String& other);
    ~String();

    // A null pointer leaves the string unchanged. The permanent flag stays.
    String& operator=(const char* text);
    // Copies text and hash; the target keeps its own permanent flag.
    String& operator=(const String& other);

    int length() const;
    int size() const { return length(); }
    const char* c_str() const;
    // The text for callers that fill bytes after growing with resize.
    char* data();
    char operator[](int index) const { return c_str()[index]; }

    // Keeps the first min(old, new) bytes and terminates at the new end; bytes between
    // the old and the new end are left for the caller to fill.
    void resize(int length);
    String& operator+=(const char* text);
    String& operator+=(const String& text);
    // The zero byte appends nothing.
    String& operator+=(char c);
    void appendWideChar(uint32_t code);
    void erase(int position, int count);

    bool operator==(const String& other) const;
    bool operator==(const char* text) const;
    bool operator!=(const String& other) const { return !(*this == other); }
    bool operator!=(const char* text) const { return !(*this == text); }

    // The case-insensitive hash: computed once and cached until the next edit.
    void updateHashi() const;
    // The cached hash sign-extended from 24 bits (computed first when needed).
    int getHashi() const {
        if (!isHashComputed()) updateHashi();
        const int h = static_cast<int>(m_flags & kHashMask);
        return (h ^ 0x800000) - 0x800000;
    }
    bool isHashComputed() const { return (m_flags & kHashMask) != kHashMask; }

    bool isPermanent() const { return (m_flags & kPermanentFlag) != 0; }
    // Only for interned strings and the player's static names.
    void setPermanent(bool permanent);

    // ASCII case-insensitive comparison with strcmp's result convention.
    static int stricmp(const char* a, const char* b);

    // Characters (not bytes) until the terminator or until `length` bytes are consumed.
    static int charCountUTF8(const char* text, int length);
    // The code point of character `index`, or 0 when the text ends first.
    uint32_t charAtUTF8(int index) const;
    // Characters start .. end - 1 (character indices); runs to the end of the text when
    // it ends first.
    String substringUTF8(int start, int end) const;
    String toUpperUTF8() const;
    String toLowerUTF8() const;

    // Code points truncated to 16 bits, up to the first one whose low 16 bits are zero.
    static void decodeUTF8ToWchar(const String& text, array<char16_t>& out);
    // Each 16-bit unit of a zero-terminated text encoded on its own (no surrogate pairs).
    static void encodeUTF8FromWchar(String* out, const char16_t* text);

private:
    static constexpr uint32_t kHashMask = 0xFFFFFF;
    static constexpr uint32_t kPermanentFlag = 1u << 24;
    static constexpr unsigned char kHeapMarker = 0xFF;

    static int heapCapacity(int length) { return (length + 16) & ~15; }

    bool isHeap() const { return m_storage[0] == kHeapMarker; }
    char* heapBuffer() const;
    void setHeap(char* buffer, int length);
    void setHeapLength(int length);
    void invalidateHash() { m_flags |= kHashMask; }
    void copyHashFrom(const String& other);
    void append(const char* text, int count);
    bool pointsIntoText(const char* p) const;
    void freeHeap();
    // Every character decoded and appended again, ASCII letters through `map` (the
    // default POSIX locale changes only those).
    String mapAsciiCase(char (*map)(char)) const;

    alignas(8) unsigned char m_storage[16];
    mutable uint32_t m_flags;
};

// Compared and hashed without regard to ASCII case.
class StringI : public String {
public:
    using String::String;
    StringI() = default;
    StringI(const String& other) : String(other) {}

    bool operator==(const StringI& other) const { return stricmp(c_str(), other.c_str()) == 0; }
    bool operator!=(const StringI& other) const { return !(*this == other); }
    bool operator==(const char* text) const { return text && stricmp(c_str(), text) == 0; }
};

// A string whose text lives as long as its owner (a script block's constant pool).
class PermanentString : public String {
public:
    using String::String;
    PermanentString() = default;
    PermanentString(const String& other) : String(other) {}
};

}  // namespace swf
