#pragma once
// The character codes of the script module "xml": pairs of (decoded text, encoded text)
// shared by every Lua state of the process and kept across the in-process restart. It
// starts with the five XML entities; scripts add their own with xml.registerCode.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class LuaXmlCodes {
public:
    // The table, made with the default pairs on first use.
    static LuaXmlCodes& instance();

    bool hasDecoded(const std::string& decoded) const;
    // Appends a pair; both texts must be non-empty (replacing an empty text would never end).
    void add(const std::string& decoded, const std::string& encoded);

    // Each pair's decoded text replaced by its encoded text, in registration order, then
    // every byte of 128 or more written as "&#NNN;".
    std::string encode(const char* text, size_t length) const;
    // Numeric references "&#NNN;" (exactly three digits) decoded up to the first "&#" of
    // another form, then each pair's encoded text replaced by its decoded text, the last
    // registered pair first.
    std::string decode(const char* text, size_t length) const;

    const std::vector<std::pair<std::string, std::string>>& pairs() const { return m_pairs; }

private:
    LuaXmlCodes();
    std::vector<std::pair<std::string, std::string>> m_pairs;
};
