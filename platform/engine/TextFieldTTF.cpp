/*
 * Edits a line of text from input-method events and shows either that text or a placeholder.
 * Insertions and deletions are offered to the delegate first; what it does not take goes through
 * setString(), which updates the character count and has showText() pick the tint and redraw.
 */
#include "platform/engine/TextFieldTTF.h"

#include "platform/engine/Utf.h"

namespace engine {

TextFieldTTF* TextFieldTTF::create(const std::string& placeholder, const std::string& fontName, float fontSize) {
    return create(placeholder, Size(), kTextAlignmentLeft, fontName, fontSize);
}

TextFieldTTF* TextFieldTTF::create(const std::string& placeholder, const Size& dimensions, TextAlignment alignment,
                                   const std::string& fontName, float fontSize) {
    auto* field = new TextFieldTTF;
    field->initWithPlaceHolder(placeholder, dimensions, alignment, fontName, fontSize);
    field->autorelease();
    return field;
}

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const Size& dimensions, TextAlignment alignment,
                                       const std::string& fontName, float fontSize) {
    // Stored before the label is set up, since shownText() falls back to it while the input is
    // empty.
    m_placeholder = placeholder;
    initWithString("", fontName, fontSize, dimensions, alignment);
    showText();
    return true;
}

void TextFieldTTF::showText() {
    bool placeholder = m_inputText.empty();
    // The tint is saved only on the change to the placeholder. Saving it on each empty refresh
    // would overwrite the text's tint with the placeholder's.
    if (placeholder && !m_showingPlaceholder) {
        m_textColor = getColor();
        Sprite::setColor(m_placeholderColor);
    } else if (!placeholder && m_showingPlaceholder) {
        Sprite::setColor(m_textColor);
    }
    m_showingPlaceholder = placeholder;
    updateTexture(shownText());
}

void TextFieldTTF::setString(const std::string& text) {
    m_inputText = text;
    m_charCount = static_cast<int>(utf8CharCount(m_inputText));
    showText();
}

void TextFieldTTF::setPlaceHolder(const std::string& text) {
    m_placeholder = text;
    if (m_inputText.empty()) showText();
}

void TextFieldTTF::setColorSpaceHolder(const Color3B& color) {
    m_placeholderColor = color;
    if (m_showingPlaceholder) Sprite::setColor(color);
}

bool TextFieldTTF::attachWithIME() { return IMEDelegate::attachWithIME(); }

bool TextFieldTTF::detachWithIME() { return IMEDelegate::detachWithIME(); }

// The delegate's true means refusal, hence the negation; with no delegate, attaching is allowed.
bool TextFieldTTF::canAttachWithIME() { return !(m_delegate && m_delegate->onTextFieldAttachWithIME(this)); }

bool TextFieldTTF::canDetachWithIME() { return !(m_delegate && m_delegate->onTextFieldDetachWithIME(this)); }

// The delegate may run script code that releases the field: it is held for the call.
void TextFieldTTF::insertText(const char* text, int length) {
    if (!text || length <= 0) return;
    retain();
    // Exactly length bytes are copied, so the input needs no terminator.
    std::string inserted(text, static_cast<size_t>(length));
    size_t newline = inserted.find('\n');
    // Whatever follows the first newline is dropped: "ab\ncd" offers "ab", then "\n", and "cd" is
    // lost.
    if (newline != std::string::npos) inserted.erase(newline);
    if (!inserted.empty() &&
        !(m_delegate && m_delegate->onTextFieldInsertText(this, inserted.c_str(), static_cast<int>(inserted.size()))))
        setString(m_inputText + inserted);
    if (newline != std::string::npos && !(m_delegate && m_delegate->onTextFieldInsertText(this, "\n", 1)))
        detachWithIME();
    release();
}

void TextFieldTTF::deleteBackward() {
    size_t length = m_inputText.size();
    if (length == 0) return;
    size_t removed = utf8LastCharLength(m_inputText);
    // A copy, so the pointer given to the delegate stays valid even if it replaces the field's
    // text.
    std::string deleted = m_inputText.substr(length - removed);
    retain();
    if (!(m_delegate && m_delegate->onTextFieldDeleteBackward(this, deleted.c_str(), static_cast<int>(removed)))) {
        // For "aé", 3 bytes with a 2-byte last character, 1 byte is kept. If the delegate has
        // already emptied the text, the limit below lowers that to 0.
        size_t keep = length - removed;
        if (m_inputText.size() < keep) keep = m_inputText.size();
        setString(m_inputText.substr(0, keep));
    }
    release();
}

void TextFieldTTF::draw(Visitor& visitor) {
    if (m_delegate && m_delegate->onDraw(this)) return;
    LabelTTF::draw(visitor);
}

}  // namespace engine
