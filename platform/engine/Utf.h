#pragma once
// The engine's UTF-8 / UTF-16 conversion. Characters beyond 16 bits become surrogate
// pairs; an invalid sequence makes the conversion fail.

#include <string>

namespace engine {

// False (and out cleared) when the input is not valid UTF-8.
bool utf8ToUtf16(const std::string& in, std::u16string& out);
// False (and out cleared) when the input holds a lone surrogate.
bool utf16ToUtf8(const std::u16string& in, std::string& out);

// Characters of UTF-8 text: the bytes that are not continuation bytes (10xxxxxx), so
// broken text is counted too.
size_t utf8CharCount(const char* text, size_t length);
inline size_t utf8CharCount(const std::string& text) { return utf8CharCount(text.data(), text.size()); }
// The byte length of the last character (its lead byte and the continuation bytes after
// it); 0 for empty text.
size_t utf8LastCharLength(const std::string& text);

}  // namespace engine
