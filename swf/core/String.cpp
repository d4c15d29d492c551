/*
 * Keeps text either inside the object or in a heap block, with the first storage byte telling
 * which: it holds the length plus one for inline text, or a marker for heap text. Assignment,
 * append and erase all change the length through resize, which moves the text between the two
 * forms, writes the terminator and drops the cached hash when the length changes. The hash shares
 * a flags word with the permanent flag, so updates mask one from the other. The UTF-8 methods
 * count characters by decoding from the start, while length, resize and erase count bytes.
 */
#include "swf/core/String.h"

#include <cstring>

#include "swf/core/BoundedCopy.h"
#include "swf/core/Utf8.h"

namespace swf {

namespace {

// In heap form the size field and the block pointer lie over bytes that hold text in inline form,
// so one form must be read out before the other is written.
constexpr int kLengthOffset = 4;
constexpr int kBufferOffset = 8;

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 0x20) : c; }
char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 0x20) : c; }

}  // namespace

String::String() : m_flags(kHashMask) {
    std::memset(m_storage, 0, sizeof m_storage);
    // A stored 1 means length 0, and the zeroed byte after it is the terminator.
    m_storage[0] = 1;
}

String::String(const char* text) : String() {
    if (!text) return;
    const int length = static_cast<int>(std::strlen(text));
    resize(length);
    Strcpy_s(data(), unsigned(length + 1), text);
}

// Copies exactly length bytes without looking for a terminator, so the text need not have one.
String::String(const char* text, int length) : String() {
    if (!text || length <= 0) return;
    resize(length);
    std::memcpy(data(), text, size_t(length));
    data()[length] = 0;
}

String::String(const String& other) : String() {
    const int length = other.length();
    resize(length);
    Strcpy_s(data(), unsigned(length + 1), other.c_str());
    // Must follow the resize, which would drop the hash again.
    copyHashFrom(other);
}

String::~String() { freeHeap(); }

String& String::operator=(const char* text) {
    // Null leaves the current text as it was, unlike the constructor, which makes an empty string.
    if (!text) return *this;
    // Text from inside this string is copied first, because resize may free or move the buffer it
    // points into.
    if (pointsIntoText(text)) {
        const String copy(text);
        return *this = copy.c_str();
    }
    const int length = static_cast<int>(std::strlen(text));
    resize(length);
    Strcpy_s(data(), unsigned(length + 1), text);
    // Replacing "cat" with "dog" keeps the length, so resize returns early and leaves the old
    // hash; it has to be dropped here.
    invalidateHash();
    return *this;
}

String& String::operator=(const String& other) {
    if (this == &other) return *this;
    const int length = other.length();
    resize(length);
    Strcpy_s(data(), unsigned(length + 1), other.c_str());
    copyHashFrom(other);
    return *this;
}

int String::length() const {
    if (!isHeap()) return m_storage[0] - 1;
    int sizeField;
    std::memcpy(&sizeField, m_storage + kLengthOffset, sizeof sizeField);
    return sizeField - 1;
}

const char* String::c_str() const {
    if (isHeap()) return heapBuffer();
    return reinterpret_cast<const char*>(m_storage + 1);
}

char* String::data() { return const_cast<char*>(c_str()); }

char* String::heapBuffer() const {
    char* buffer;
    std::memcpy(&buffer, m_storage + kBufferOffset, sizeof buffer);
    return buffer;
}

void String::setHeap(char* buffer, int length) {
    m_storage[0] = kHeapMarker;
    std::memcpy(m_storage + kBufferOffset, &buffer, sizeof buffer);
    setHeapLength(length);
}

void String::setHeapLength(int length) {
    const int sizeField = length + 1;
    std::memcpy(m_storage + kLengthOffset, &sizeField, sizeof sizeField);
}

void String::freeHeap() {
    if (!isHeap()) return;
    // The block's size is not stored but worked out from the length, so the size field must still
    // match the block when it is freed.
    free_internal(heapBuffer(), size_t(heapCapacity(length())));
}

// Computes the source's hash first if it has none, so both strings end up with it. Only the hash
// bits are taken; this string keeps its own permanent flag.
void String::copyHashFrom(const String& other) {
    if (!other.isHashComputed()) other.updateHashi();
    m_flags = (m_flags & ~kHashMask) | (other.m_flags & kHashMask);
}

bool String::pointsIntoText(const char* p) const {
    const char* start = c_str();
    // The terminator's address counts as inside too.
    return p >= start && p <= start + length();
}

// Keeps the text up to the shorter of the two lengths and terminates it at the new one. Bytes
// gained by growing are not cleared in every case, so callers must fill them.
void String::resize(int newLength) {
    if (newLength < 0) newLength = 0;
    const int oldLength = length();
    if (newLength == oldLength) return;
    invalidateHash();

    if (isHeap()) {
        // The pointer is read out now because moving back to inline form overwrites the place
        // where it is stored.
        char* buffer = heapBuffer();
        if (newLength <= kMaxInlineLength) {
            // Back to inline: the first 15 bytes come home and the block goes.
            const int oldCapacity = heapCapacity(oldLength);
            std::memcpy(m_storage + 1, buffer, 15);
            free_internal(buffer, size_t(oldCapacity));
            m_storage[0] = static_cast<unsigned char>(newLength + 1);
            m_storage[1 + newLength] = 0;
            return;
        }
        const int oldCapacity = heapCapacity(oldLength);
        const int newCapacity = heapCapacity(newLength);
        // Lengths that share a capacity reuse the block, so short appends need not reallocate.
        if (newCapacity != oldCapacity)
            buffer = static_cast<char*>(
                realloc_internal(buffer, size_t(newCapacity), size_t(oldCapacity), MemHint_None));
        setHeap(buffer, newLength);
        buffer[newLength] = 0;
        return;
    }

    if (newLength > kMaxInlineLength) {
        const int capacity = heapCapacity(newLength);
        char* buffer = static_cast<char*>(malloc_internal(size_t(capacity), MemHint_None));
        std::memset(buffer, 0, size_t(capacity));
        // Has to come before setHeap, which writes the size and pointer over the inline text.
        std::memcpy(buffer, m_storage + 1, size_t(oldLength));
        setHeap(buffer, newLength);
        return;
    }
    m_storage[0] = static_cast<unsigned char>(newLength + 1);
    m_storage[1 + newLength] = 0;
}

// The text must not lie inside this string, since resize can move the buffer before the copy; the
// += operators make a copy first for that reason.
void String::append(const char* text, int count) {
    if (count <= 0) return;
    const int oldLength = length();
    resize(oldLength + count);
    std::memcpy(data() + oldLength, text, size_t(count));
    data()[oldLength + count] = 0;
}

String& String::operator+=(const char* text) {
    if (!text) return *this;
    if (pointsIntoText(text)) {
        const String copy(text);
        append(copy.c_str(), copy.length());
        return *this;
    }
    append(text, static_cast<int>(std::strlen(text)));
    return *this;
}

String& String::operator+=(const String& text) {
    if (&text == this) {
        const String copy(text);
        append(copy.c_str(), copy.length());
        return *this;
    }
    append(text.c_str(), text.length());
    return *this;
}

String& String::operator+=(char c) {
    // A zero character is ignored, as it would end the text early for anything that reads it as a
    // C string.
    if (c != 0) append(&c, 1);
    return *this;
}

void String::appendWideChar(uint32_t code) {
    char buffer[8];
    int count = 0;
    encodeUnicodeCharacter(buffer, &count, code);
    append(buffer, count);
}

// A count past the end is cut: on "abcdef", erase(4, 10) removes "ef". For erase(1, 2) the tail
// "def" moves down to index 1 and resize(4) terminates "adef".
void String::erase(int position, int count) {
    const int oldLength = length();
    if (position < 0 || count <= 0 || position >= oldLength) return;
    if (count > oldLength - position) count = oldLength - position;
    char* text = data();
    std::memmove(text + position, text + position + count, size_t(oldLength - position - count));
    resize(oldLength - count);
}

bool String::operator==(const String& other) const {
    if (this == &other) return true;
    return std::strcmp(c_str(), other.c_str()) == 0;
}

bool String::operator==(const char* text) const { return text && std::strcmp(c_str(), text) == 0; }

// Runs from the last byte to the first and lowers ASCII letters, so names that differ only in
// ASCII case hash alike. For "a" the value is (5381 * 33) ^ 97 = 177604, before the mask cuts it
// to the bits kept in the flags.
void String::updateHashi() const {
    const char* text = c_str();
    uint32_t h = 5381;
    for (int i = length(); i > 0; --i) {
        const unsigned char c = static_cast<unsigned char>(asciiLower(text[i - 1]));
        h = (h * 33) ^ c;
    }
    m_flags = (m_flags & ~kHashMask) | (h & kHashMask);
}

void String::setPermanent(bool permanent) {
    if (permanent)
        m_flags |= kPermanentFlag;
    else
        m_flags &= ~kPermanentFlag;
}

int String::stricmp(const char* a, const char* b) {
    for (;;) {
        // Bytes compare as unsigned, so non-ASCII bytes sort after ASCII on every platform.
        const unsigned char ca = static_cast<unsigned char>(asciiLower(*a++));
        const unsigned char cb = static_cast<unsigned char>(asciiLower(*b++));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

// The length is in bytes and is checked before each decode, so a character that starts inside it
// is counted even if it ends beyond.
int String::charCountUTF8(const char* text, int length) {
    if (length <= 0 || !text) return 0;
    const char* cursor = text;
    int count = 0;
    while (cursor - text < length) {
        if (decodeNextUnicodeCharacter(&cursor) == 0) break;
        ++count;
    }
    return count;
}

uint32_t String::charAtUTF8(int index) const {
    if (index < 0) return 0;
    const char* cursor = c_str();
    for (int i = 0;; ++i) {
        const uint32_t code = decodeNextUnicodeCharacter(&cursor);
        // Reaching the terminator first means that the index is past the last character.
        if (code == 0) return 0;
        if (i == index) return code;
    }
}

// Takes characters start up to but not including end. In "héllo", substringUTF8(1, 3) begins at
// byte 1 and stops at byte 4, giving the three bytes of "él". An end past the text stops at the
// terminator; a negative start is never met and gives an empty string.
String String::substringUTF8(int start, int end) const {
    String result;
    if (end <= start) return result;
    const char* cursor = c_str();
    const char* from = nullptr;
    for (int i = 0; i < end; ++i) {
        if (i == start) from = cursor;
        if (decodeNextUnicodeCharacter(&cursor) == 0) break;
    }
    if (!from) return result;
    return String(from, static_cast<int>(cursor - from));
}

String String::mapAsciiCase(char (*map)(char)) const {
    String result;
    const char* cursor = c_str();
    while (uint32_t code = decodeNextUnicodeCharacter(&cursor)) {
        // Only ASCII goes through the map; other characters are encoded again unchanged.
        if (code < 0x80) code = static_cast<unsigned char>(map(char(code)));
        result.appendWideChar(code);
    }
    return result;
}

String String::toUpperUTF8() const { return mapAsciiCase(asciiUpper); }

String String::toLowerUTF8() const { return mapAsciiCase(asciiLower); }

// The array gets no terminator, so its size is the number of units.
void String::decodeUTF8ToWchar(const String& text, array<char16_t>& out) {
    out.resize(0);
    if (text.length() == 0) return;
    const char* cursor = text.c_str();
    for (;;) {
        const uint32_t code = decodeNextUnicodeCharacter(&cursor);
        if ((code & 0xFFFF) == 0) break;
        out.push_back(static_cast<char16_t>(code));
    }
}

// Works in two passes, one to measure and one to write into the resized buffer. For "aé" the sizes
// are 1 + 2 plus 1 for the terminator, so total is 4 and the length becomes 3; the second pass
// writes the terminator into the place resize keeps for it.
void String::encodeUTF8FromWchar(String* out, const char16_t* text) {
    char scratch[8];
    int total = 0;
    for (const char16_t* unit = text;; ++unit) {
        int count = 0;
        encodeUnicodeCharacter(scratch, &count, *unit);
        total += count;
        if (*unit == 0) break;
    }
    out->resize(total - 1);
    char* buffer = out->data();
    int index = 0;
    for (const char16_t* unit = text;; ++unit) {
        encodeUnicodeCharacter(buffer, &index, *unit);
        if (*unit == 0) break;
    }
}

}  // namespace swf
