/*
 * Both directions copy the code units through a std::u16string, the type the engine's converter
 * takes, because Utf16String is a different string type.
 */
#include "Classes/Utf16String.h"

#include "platform/engine/Utf.h"

Utf16String utf8_to_utf16(const std::string& text) {
    std::u16string units;
    if (!engine::utf8ToUtf16(text, units)) return Utf16String();
    return Utf16String(units.begin(), units.end());
}

std::string utf16_to_utf8(const Utf16String& text) {
    std::string out;
    if (!engine::utf16ToUtf8(std::u16string(text.begin(), text.end()), out)) return std::string();
    return out;
}
