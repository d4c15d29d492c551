#pragma once
// The definition of a dynamic or input text field: what a DefineEditText tag says, or
// what a script's createTextField asks for. Instances (EditTextCharacter) copy what they
// change from it; the border flag stays here, shared by every instance, and the font is
// found in the movie when the first instance is made.

#include "swf/core/CharacterDef.h"
#include "swf/core/Color.h"
#include "swf/core/Rect.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/String.h"
#include "swf/core/WeakPtr.h"
#include "swf/render/CsmTextSettings.h"

namespace swf {

class Font;
class MovieDefinitionSub;

class EditTextCharacterDef : public CharacterDef {
public:
    enum Alignment { ALIGN_LEFT = 0, ALIGN_RIGHT = 1, ALIGN_CENTER = 2, ALIGN_JUSTIFY = 3 };

    // A definition of the movie, to be filled by read().
    EditTextCharacterDef(Player* player, MovieDefinitionSub* movie);
    // A field made by script: bounds (0, width, 0, height), read only, an empty font of
    // the player, no movie.
    EditTextCharacterDef(Player* player, int width, int height);
    ~EditTextCharacterDef() override;

    bool is(int typeId) const override;
    // The DefineEditText record after the character id.
    void read(Stream* in, int tagType);
    void csmTextSetting(Stream* in, int tagType) override;
    void getBound(Rect* bound) override;
    // Finds the font in the movie first when it is still missing, then makes a field.
    Character* createCharacterInstance(Character* parent, int id) override;

    // An initial text with markup keeps only what stands between the last '>' before the
    // first "</" and that "</"; a text without "</", or without a '>' before it, stays.
    static String removeHTML(const String& text);

    // Null once the movie died, and for fields made by script.
    MovieDefinitionSub* getMovie() const { return m_movie.get_ptr(); }
    const Rect& getBounds() const { return m_bounds; }
    const String& getVariableName() const { return m_variableName; }
    const String& getInitialText() const { return m_initialText; }

    bool isWordWrap() const { return m_wordWrap; }
    bool isMultiline() const { return m_multiline; }
    bool isPassword() const { return m_password; }
    bool isReadOnly() const { return m_readOnly; }
    bool isAutoSize() const { return m_autoSize; }
    bool isNoSelect() const { return m_noSelect; }
    bool hasBorder() const { return m_border; }
    void setBorder(bool border) { m_border = border; }
    bool isHtml() const { return m_html; }
    bool useOutlines() const { return m_useOutlines; }

    int getFontId() const { return m_fontId; }
    Font* getFont() const { return m_font.get_ptr(); }
    float getFontHeight() const { return m_fontHeight; }
    const Color& getTextColor() const { return m_textColor; }
    int getMaxLength() const { return m_maxLength; }
    int getAlignment() const { return m_alignment; }
    float getLeftMargin() const { return m_leftMargin; }
    float getRightMargin() const { return m_rightMargin; }
    float getIndent() const { return m_indent; }
    float getLeading() const { return m_leading; }
    const CsmTextSettings& getCsmTextSettings() const { return m_csm; }

private:
    weak_ptr<MovieDefinitionSub> m_movie;
    Rect m_bounds;
    String m_variableName;
    String m_initialText;
    bool m_wordWrap = false;
    bool m_multiline = false;
    bool m_password = false;
    bool m_readOnly = false;
    bool m_autoSize = false;
    bool m_noSelect = false;
    bool m_border = false;
    bool m_html = false;
    bool m_useOutlines = false;
    int m_fontId = -1;
    smart_ptr<Font> m_font;
    float m_fontHeight = 12;
    Color m_textColor = Color(0, 0, 0, 255);
    int m_maxLength = 0;
    int m_alignment = ALIGN_LEFT;
    float m_leftMargin = 0;
    float m_rightMargin = 0;
    float m_indent = 0;
    float m_leading = 0;
    CsmTextSettings m_csm;
};

}  // namespace swf
