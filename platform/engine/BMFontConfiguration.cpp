/*
 * Parses text bitmap font descriptions into glyphs, kerning, a line height and an atlas path, and
 * measures text with them. forFile looks in the font configuration cache first and parses only
 * when nothing is there, then hands the result to the cache. Only page 0 is used, and text is
 * looked up one UTF-16 unit at a time.
 */
#include "platform/engine/BMFontConfiguration.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

#include "platform/engine/FileUtils.h"
#include "platform/engine/Log.h"

namespace engine {

namespace {

// Puts the first id in the upper 32 bits and the second in the lower, so the pair 65, 86 has a
// different key from 86, 65.
uint64_t kerningKey(unsigned int first, unsigned int second) { return (static_cast<uint64_t>(first) << 32) | second; }

// The key=value pairs of one line after its tag.
std::map<std::string, std::string> pairsOf(const std::string& line, size_t from) {
    // From id=0 file="a b.png" come id with 0 and file with a b.png; quotes let a value hold
    // spaces. A repeated key keeps its last value.
    std::map<std::string, std::string> pairs;
    size_t i = from, n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t keyStart = i;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
        std::string key = line.substr(keyStart, i - keyStart);
        // A word without an equals sign is dropped, and the next round goes on from the blank
        // after it.
        if (i >= n || line[i] != '=') continue;
        ++i;
        std::string value;
        if (i < n && line[i] == '"') {
            size_t close = line.find('"', i + 1);
            // An unclosed quote takes the rest of the line.
            if (close == std::string::npos) close = n;
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            size_t valueStart = i;
            while (i < n && line[i] != ' ' && line[i] != '\t') ++i;
            value = line.substr(valueStart, i - valueStart);
        }
        if (!key.empty()) pairs[key] = value;
    }
    return pairs;
}

// A missing key or text that is no number gives 0, and 12px gives 12. The clamp makes the value
// fit an int.
int intOf(const std::map<std::string, std::string>& pairs, const char* key) {
    auto it = pairs.find(key);
    if (it == pairs.end()) return 0;
    long v = std::strtol(it->second.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp(v, -1000000L, 1000000L));
}

}  // namespace

BMFontConfiguration* BMFontConfiguration::forFile(const std::string& fntFile) {
    FileDataCache* cache = FileDataCache::fontConfigurations();
    if (FileDataCache::Content* content = cache->contentFor(fntFile)) return static_cast<BMFontConfiguration*>(content);
    const std::vector<unsigned char>* bytes = cache->dataFromHandle(fntFile);
    if (!bytes) {
        printLog("BMFontConfiguration: cannot read %s", fntFile.c_str());
        return nullptr;
    }
    std::unique_ptr<BMFontConfiguration> configuration(new BMFontConfiguration);
    // A failed parse stores nothing in the cache, so a later call tries again.
    if (!configuration->parse(std::string(bytes->begin(), bytes->end()), fntFile)) {
        printLog("BMFontConfiguration: %s is no bitmap font", fntFile.c_str());
        return nullptr;
    }
    return static_cast<BMFontConfiguration*>(cache->setContent(fntFile, std::move(configuration)));
}

// Starts from empty and succeeds only with a positive line height and an atlas name; lines with
// unknown tags are ignored.
bool BMFontConfiguration::parse(const std::string& text, const std::string& fntFile) {
    m_fontDefs.clear();
    m_kerning.clear();
    m_commonHeight = 0;
    m_atlasName.clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Without a final newline this goes past the end of the text, which ends the loop.
        start = end + 1;
        // Files with CRLF line ends would otherwise carry the carriage return into the last value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t tagEnd = line.find_first_of(" \t");
        std::string tag = line.substr(0, tagEnd);
        if (tagEnd == std::string::npos) continue;
        std::map<std::string, std::string> pairs = pairsOf(line, tagEnd);
        if (tag == "common") {
            m_commonHeight = intOf(pairs, "lineHeight");
        } else if (tag == "page") {
            if (intOf(pairs, "id") == 0 && pairs.count("file"))
                m_atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(pairs["file"].c_str(), fntFile.c_str());
        } else if (tag == "char") {
            // Only one atlas name is kept, so glyphs of other pages have no image here. A missing
            // page reads as 0 and is accepted.
            if (intOf(pairs, "page") != 0) continue;
            BMFontDef def;
            // A negative id becomes 0 and doesn't wrap to a huge unsigned number.
            def.charID = static_cast<unsigned int>(std::max(0, intOf(pairs, "id")));
            def.rect = Rect(static_cast<float>(intOf(pairs, "x")), static_cast<float>(intOf(pairs, "y")),
                            static_cast<float>(intOf(pairs, "width")), static_cast<float>(intOf(pairs, "height")));
            def.xOffset = intOf(pairs, "xoffset");
            def.yOffset = intOf(pairs, "yoffset");
            def.xAdvance = intOf(pairs, "xadvance");
            m_fontDefs[def.charID] = def;
        } else if (tag == "kerning") {
            auto first = static_cast<unsigned int>(std::max(0, intOf(pairs, "first")));
            auto second = static_cast<unsigned int>(std::max(0, intOf(pairs, "second")));
            m_kerning[kerningKey(first, second)] = intOf(pairs, "amount");
        }
    }
    return m_commonHeight > 0 && !m_atlasName.empty();
}

// The result points into m_fontDefs, so it must not be used after another parse.
const BMFontDef* BMFontConfiguration::getFontDef(unsigned int charID) const {
    auto it = m_fontDefs.find(charID);
    return it == m_fontDefs.end() ? nullptr : &it->second;
}

int BMFontConfiguration::getKerningAmount(unsigned int first, unsigned int second) const {
    auto it = m_kerning.find(kerningKey(first, second));
    return it == m_kerning.end() ? 0 : it->second;
}

// The width is that of the widest line. With advances of 10 and 12, a kerning of -1 between them
// and a line height of 20, AB measures 21 by 20.
Size BMFontConfiguration::measure(const std::u16string& text) const {
    if (text.empty()) return Size();
    long widest = 0, pen = 0;
    // U+FFFF is no character, so the first glyph normally finds no kerning pair.
    unsigned int previous = 0xFFFF;
    int lines = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned int unit = text[i];
        if (unit == '\n') {
            // A newline at the very end adds no line.
            if (i + 1 < text.size()) ++lines;
            pen = 0;
            continue;
        }
        const BMFontDef* def = getFontDef(unit);
        // A unit without a glyph takes no width and leaves previous alone, so the glyphs on both
        // sides of it are kerned together.
        if (!def) continue;
        int kerning = getKerningAmount(previous, unit);
        pen += def->xAdvance + kerning;
        widest = std::max(widest, pen);
        previous = unit;
    }
    return Size(static_cast<float>(widest), static_cast<float>(lines) * static_cast<float>(m_commonHeight));
}

}  // namespace engine
