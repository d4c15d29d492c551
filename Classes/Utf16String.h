#pragma once
// UTF-8 / UTF-16 string helpers beside the XML layer, over the engine's conversion.

#include <string>

typedef std::basic_string<unsigned short> Utf16String;

// Invalid input gives an empty string.
Utf16String utf8_to_utf16(const std::string& text);
std::string utf16_to_utf8(const Utf16String& text);
