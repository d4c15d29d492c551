#pragma once
// UTF-8 decoding and encoding of single code points, as the player's strings use them.
// Malformed input decodes to U+FFFD, never to an error.

#include <cstdint>

namespace swf {

constexpr uint32_t kReplacementCharacter = 0xFFFD;

// Decodes one code point and advances the cursor past it. Returns 0 at the terminating
// zero without advancing. A continuation byte that is missing or invalid ends the
// character with U+FFFD and is left to be decoded as the next one; overlong forms,
// surrogates and U+FFFE/U+FFFF give U+FFFD.
uint32_t decodeNextUnicodeCharacter(const char** cursor);

// Writes the 1- to 6-byte form of code at buffer[*index] and advances *index; a code
// with bit 31 set writes nothing. No terminator.
void encodeUnicodeCharacter(char* buffer, int* index, uint32_t code);

}  // namespace swf
