#pragma once
// A bitmap font's configuration, read from its ".fnt" file in the text form of the format:
// lines of a tag ("info", "common", "page", "chars", "char", "kernings", "kerning") and
// key=value pairs (values may be quoted). One page is used: page 0, whose image lies next
// to the ".fnt" file; characters of other pages are left out.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/engine/FileDataCache.h"
#include "platform/engine/Geometry.h"

namespace engine {

// One character: its rectangle in the page image (pixels, origin top-left), where its
// picture goes from the pen (x to the right, y down from the line's top) and how far the
// pen then moves.
struct BMFontDef {
    unsigned int charID = 0;
    Rect rect;
    int xOffset = 0, yOffset = 0, xAdvance = 0;
};

class BMFontConfiguration : public FileDataCache::Content {
public:
    // The configuration of fntFile, read through a file handle on first use and kept in
    // FileDataCache::fontConfigurations(); null (with a log line) when it cannot be read
    // or is no bitmap font. Valid until that cache is purged.
    static BMFontConfiguration* forFile(const std::string& fntFile);

    // False when the text has no line height or no page 0.
    bool parse(const std::string& text, const std::string& fntFile);

    int getCommonHeight() const { return m_commonHeight; }
    // The page image's path (next to the ".fnt" file).
    const std::string& getAtlasName() const { return m_atlasName; }
    const BMFontDef* getFontDef(unsigned int charID) const;
    int getKerningAmount(unsigned int first, unsigned int second) const;
    size_t characterCount() const { return m_fontDefs.size(); }

    // The size of the text as a label draws it: the widest line's advances and kernings,
    // by as many lines as there are line feeds before the last unit, plus one. Units the
    // font lacks are left out; empty text is 0 by 0.
    Size measure(const std::u16string& text) const;

private:
    std::unordered_map<unsigned int, BMFontDef> m_fontDefs;
    std::unordered_map<uint64_t, int> m_kerning;
    int m_commonHeight = 0;
    std::string m_atlasName;
};

}  // namespace engine
