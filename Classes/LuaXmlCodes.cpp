/*
 * Encodes and decodes XML text with one process-wide, ordered list of replacement pairs. encode
 * walks the list forwards and writes the remaining high bytes as numeric references last; decode
 * undoes the steps in the opposite order, numeric references first and then the list backwards.
 * The order of the list therefore decides the result, and the ampersand pair has to stay at its
 * front.
 */
#include "Classes/LuaXmlCodes.h"

#include <cstring>

namespace {

// Replaces every occurrence of from (not empty) by to, left to right.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // Replaced text is not searched again, so turning "&" into "&amp;" ends although the new text
    // contains "&".
    size_t hit = text.find(from);
    if (hit == std::string::npos) return;
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    size_t start = 0;
    while (hit != std::string::npos) {
        out.append(text, start, hit - start);
        out += to;
        start = hit + from.size();
        hit = text.find(from, start);
    }
    out.append(text, start, std::string::npos);
    text.swap(out);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "&#" followed by three digits and ";" at index i.
bool isNumericReference(const std::string& text, size_t i) {
    return i + 5 < text.size() && isDigit(text[i + 2]) && isDigit(text[i + 3]) && isDigit(text[i + 4]) &&
           text[i + 5] == ';';
}

std::string decodeNumericReferences(const char* text, size_t length) {
    std::string in(text, length);
    size_t hit = in.find("&#");
    if (hit == std::string::npos) return in;
    std::string out;
    out.reserve(length);
    size_t start = 0;
    while (hit != std::string::npos && isNumericReference(in, hit)) {
        out.append(in, start, hit - start);
        int value = (in[hit + 2] - '0') * 100 + (in[hit + 3] - '0') * 10 + (in[hit + 4] - '0');
        // Three digits reach 999, so the value wraps to one byte: "&#300;" gives 300 % 256 = 44, a
        // comma.
        out += static_cast<char>(static_cast<unsigned char>(value % 256));
        start = hit + 6;
        hit = in.find("&#", start);
    }
    // The first reference of another form ends the decoding: the rest is kept as it is.
    out.append(in, start, std::string::npos);
    return out;
}

}  // namespace

LuaXmlCodes& LuaXmlCodes::instance() {
    static LuaXmlCodes codes;
    return codes;
}

LuaXmlCodes::LuaXmlCodes() {
    m_pairs.reserve(8);
    // First, because the codes after it contain "&" themselves: if "<" were replaced earlier, its
    // "&lt;" would become "&amp;lt;".
    m_pairs.emplace_back("&", "&amp;");
    m_pairs.emplace_back("<", "&lt;");
    m_pairs.emplace_back(">", "&gt;");
    m_pairs.emplace_back("\"", "&quot;");
    m_pairs.emplace_back("'", "&apos;");
}

bool LuaXmlCodes::hasDecoded(const std::string& decoded) const {
    for (const auto& pair : m_pairs)
        if (pair.first == decoded) return true;
    return false;
}

void LuaXmlCodes::add(const std::string& decoded, const std::string& encoded) {
    m_pairs.emplace_back(decoded, encoded);
}

std::string LuaXmlCodes::encode(const char* text, size_t length) const {
    std::string out(text, length);
    for (const auto& pair : m_pairs) replaceAll(out, pair.first, pair.second);
    // High bytes come after the pairs; the other way round the "&" of each reference would be
    // encoded again.
    size_t high = 0;
    for (unsigned char c : out)
        if (c >= 128) ++high;
    if (high == 0) return out;
    std::string escaped;
    escaped.reserve(out.size() + high * 5);
    for (unsigned char c : out) {
        if (c < 128) {
            escaped += static_cast<char>(c);
            continue;
        }
        // Byte 233 gives 233 / 100 = 2, 23 % 10 = 3 and 233 % 10 = 3, hence "&#233;".
        char reference[7] = {'&', '#', static_cast<char>('0' + c / 100), static_cast<char>('0' + c / 10 % 10),
                             static_cast<char>('0' + c % 10), ';', '\0'};
        escaped += reference;
    }
    return escaped;
}

std::string LuaXmlCodes::decode(const char* text, size_t length) const {
    std::string out = decodeNumericReferences(text, length);
    // With "&amp;" resolved last, "&amp;lt;" becomes "&lt;" and stops there; resolved first, it
    // would go on to "<".
    for (auto pair = m_pairs.rbegin(); pair != m_pairs.rend(); ++pair) replaceAll(out, pair->second, pair->first);
    return out;
}
