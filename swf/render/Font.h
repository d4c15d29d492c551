#pragma once
// A font of a movie (DefineFont, DefineFont2, DefineFont3): its name and style. The glyph
// shapes, the layout tables and the readers of the font tags come with the text support;
// until then a font is only its name and flags, and the info tags leave it unchanged.

#include "swf/core/CharacterDef.h"
#include "swf/core/String.h"

namespace swf {

class Stream;

class Font : public CharacterDef {
public:
    explicit Font(Player* player);
    ~Font() override;

    bool is(int typeId) const override;

    const String& getName() const { return m_name; }
    void setName(const String& name) { m_name = name; }
    bool isBold() const { return m_bold; }
    bool isItalic() const { return m_italic; }
    void setBold(bool bold) { m_bold = bold; }
    void setItalic(bool italic) { m_italic = italic; }

    // The rest of a DefineFontInfo (13, 62) or DefineFontAlignZones (73) tag.
    void readFontInfo(Stream* in, int tagType);
    void readFontAlignzones(Stream* in, int tagType);

private:
    String m_name;
    bool m_bold = false;
    bool m_italic = false;
};

}  // namespace swf
