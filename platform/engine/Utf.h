#pragma once
// The engine's UTF-8 / UTF-16 conversion. Characters beyond 16 bits become surrogate
// pairs; an invalid sequence makes the conversion fail.

#include <string>

namespace engine {

// False (and out cleared) when the input is not valid UTF-8.
bool utf8ToUtf16(const std::string& in, std::u16string& out);
// False (and out cleared) when the input holds a lone surrogate.
bool utf16ToUtf8(const std::u16string& in, std::string& out);

}  // namespace engine
