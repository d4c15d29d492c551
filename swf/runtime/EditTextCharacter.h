#pragma once
// A dynamic or input text field on the stage: its text (plain or the HTML subset), the
// format it is laid out with, the glyph runs of the last layout, focus and caret, and the
// script variable it may be bound to. Any change of text, format or focus lays the text
// out again (formatText). Keyboard editing is not done here: text reaches a field only
// through its script members.
//
// A bound field follows its variable: every advance, every toString and every read of
// "text" or "htmlText" takes the variable's text first, and every text a script sets is
// written back to it.
//
// Layout and drawing (EditTextLayout.cpp and EditTextDisplay.cpp in the render folder)
// work in the field's pixels, from the text origin two pixels inside the field bounds.

#include <cstdint>

#include "swf/core/ASValue.h"
#include "swf/core/Array.h"
#include "swf/core/Character.h"
#include "swf/core/Color.h"
#include "swf/core/Rect.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/String.h"
#include "swf/core/Transform.h"
#include "swf/render/RenderCache.h"
#include "swf/render/TextGlyphRecord.h"

namespace swf {

class EditTextCharacterDef;
class Font;
class PlayerContext;
struct Filter;

// The style of one run of HTML or formatted text.
struct TextAttributes {
    smart_ptr<Font> m_font;
    // Pixels.
    int m_size = 12;
    Color m_color = Color(0, 0, 0, 255);
    bool m_underline = false;
};

class EditTextCharacter : public Character {
public:
    EditTextCharacter(Player* player, Character* parent, EditTextCharacterDef* def, int id);
    ~EditTextCharacter() override;

    bool is(int typeId) const override;
    CharacterDef* getCharacterDef() override;
    bool getStandardMember(as_standard_member member, ASValue* result) override;
    bool setStandardMember(as_standard_member member, const ASValue& value) override;
    // The text-field methods first, then the object's own members.
    bool getMemberByName(const StringI& name, ASValue* result) override;
    // The text, taken from the bound variable first.
    const char* toString() override;
    // Follows the bound variable; a field without one needs no advance.
    void advance(float deltaSeconds) override;
    void display() override;
    // The field when the point (in the parent's coordinates) lies inside the field
    // bounds, edges included; null while it is invisible.
    Character* getTopmostMouseEntity(float x, float y) override;
    using Character::getTopmostMouseEntity;
    bool hitTest(float x, float y, bool shapeFlag) override;
    // Any field of an ActionScript 3 movie; an editable one otherwise.
    bool canHandleMouseEvent() override;
    void onGotFocus() override;
    void onLostFocus() override;
    void updateWorldMatrix() override;
    void updateWorldCxForm() override;
    // The field bounds mapped by the local matrix: what "_width" set is what it reads.
    void getBound(Rect* bound) override;
    void clearRefs(int epoch) override;
    void thisAlive() override;

    // Stores the text and lays it out, unless it is the text the field has.
    void setText(const String& text, bool html);
    // setText, then writes the text to the bound variable.
    void setTextValue(const String& text, bool html);
    // Applies the members a TextFormat object has (looked up by name) to the whole field.
    void resetFormat(ASObject* format);
    // Whether the restrict string lets the character in.
    bool isAccepted(uint32_t code) const;

    // Layout (EditTextLayout.cpp).
    void formatText();
    void appendText(const char* text, const TextAttributes& attributes, bool entities);
    void appendImage(const String& name, int width, int height);
    void alignLine(int alignment, int firstRecord, float lineWidth);

    // Drawing (EditTextDisplay.cpp).
    void showCursor();
    // Fills the glyph atlases with every glyph the field shows, for each of its filters
    // and unfiltered.
    void preloadGlyphs();
    void preloadGlyphs(const Filter* filter);
    // The glyphs of the codes at a pixel size, fetched into the atlas; returns the count.
    static int preloadGlyphCodes(PlayerContext* context, const uint16_t* codes, int count, Font* font, int size,
                                 const Filter* filter);

    EditTextCharacterDef* getDefinition() const { return m_def.get_ptr(); }
    const String& getText() const { return m_text; }
    bool isHtml() const { return m_html; }
    const String& getVarName() const;
    const array<TextGlyphRecord>& getRecords() const { return m_records; }
    const Rect& getTextBounds() const { return m_textBounds; }
    const Rect& getFieldBounds() const { return m_fieldBounds; }
    bool isReadOnly() const { return m_readOnly; }
    bool isPassword() const { return m_password; }
    bool isFocused() const { return m_focus; }
    int getCaretIndex() const { return m_caretIndex; }
    float getCaretX() const { return m_caretX; }
    float getCaretY() const { return m_caretY; }
    Font* getFont() const { return m_font.get_ptr(); }
    float getFontSize() const { return m_fontSize; }
    const Color& getTextColor() const { return m_textColor; }
    const Color& getBackgroundColor() const { return m_backgroundColor; }
    int getAlignment() const { return m_alignment; }
    float getLeftMargin() const { return m_leftMargin; }
    float getRightMargin() const { return m_rightMargin; }
    float getIndent() const { return m_indent; }
    float getLeading() const { return m_leading; }
    float getLetterSpacing() const { return m_letterSpacing; }
    bool isImageWrapWidthOnly() const { return m_imageWrapWidthOnly; }
    ASObject* getStyleSheet() const { return m_styleSheet.get_ptr(); }
    GlyphRenderCache& getGlyphCache() { return m_glyphCache; }
    // How many layouts ran (formatText calls that got past the first step).
    int getLayoutCount() const { return m_layoutCount; }

private:
    // The object the variable lives on and the variable's own name; null without a
    // variable or when the path finds nothing.
    ASObject* bindingTarget(String* variable) const;
    void readVariable();
    void writeVariable();
    // A colour from a script number's low three bytes, opaque.
    static Color colorOfNumber(double value);
    static double numberOfColor(const Color& color);
    // One pass of the glyph records (EditTextDisplay.cpp).
    void displayPass(const Point& offset, const Color* colorOverride, uint8_t glow, uint8_t blurX, uint8_t blurY,
                     RenderCache* cache);

    smart_ptr<EditTextCharacterDef> m_def;
    array<TextGlyphRecord> m_records;
    GlyphRenderCache m_glyphCache;
    Rect m_textBounds;
    String m_text;
    bool m_html = false;
    bool m_focus = false;
    bool m_imageWrapWidthOnly = false;
    bool m_laidOut = false;
    int m_caretIndex = 0;
    float m_caretX = 0;
    float m_caretY = 0;
    float m_penX = 0;
    float m_penY = 0;
    int m_lineStart = 0;
    int m_lastBreakRecord = 0;
    int m_lastBreakGlyph = -1;
    ASValue m_restrict;
    int m_maxChars = 0;
    bool m_wordWrap = false;
    bool m_multiline = false;
    bool m_password = false;
    bool m_readOnly = false;
    Rect m_fieldBounds;
    bool m_hasTransform = false;
    Transform m_transform;
    Color m_textColor;
    float m_fontSize = 12;
    smart_ptr<Font> m_font;
    int m_alignment = 0;
    float m_leftMargin = 0;
    float m_rightMargin = 0;
    float m_indent = 0;
    float m_leading = 0;
    float m_letterSpacing = 0;
    Color m_backgroundColor = Color(255, 255, 255, 255);
    smart_ptr<ASObject> m_styleSheet;
    int m_layoutCount = 0;
    // Set while the bound variable is read or written.
    bool m_inBinding = false;
};

}  // namespace swf
