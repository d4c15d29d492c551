#pragma once
// A one-line text input over a TTF label: the focused field gets the shell's text
// insertions and deletions through the input-method dispatcher (IMEDispatcher.h). While
// its text is empty it shows a placeholder in the placeholder colour. A delegate may
// refuse attaching and detaching, and sees every insertion and deletion first.
//
// Insertion: the text up to a "\n" is offered to the delegate and appended unless the
// delegate took it; a "\n" is then offered alone, and unless the delegate takes it the
// field leaves the input method (the keyboard closes). Deletion removes the last
// character: the length is read before the delegate is asked, and unless the delegate
// takes it the text is cut to that length less the character (or to what the delegate
// left, when that is shorter).

#include <string>

#include "platform/engine/IMEDispatcher.h"
#include "platform/engine/LabelTTF.h"

namespace engine {

class TextFieldTTF;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    // True refuses the attach or detach.
    virtual bool onTextFieldAttachWithIME(TextFieldTTF* sender) { (void)sender; return false; }
    virtual bool onTextFieldDetachWithIME(TextFieldTTF* sender) { (void)sender; return false; }
    // True: the delegate took the text and the field does not insert it.
    virtual bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, int length) {
        (void)sender, (void)text, (void)length;
        return false;
    }
    // True: the field does not delete.
    virtual bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char* deleted, int length) {
        (void)sender, (void)deleted, (void)length;
        return false;
    }
    // Called before the field draws; true skips the field's own drawing this frame.
    virtual bool onDraw(TextFieldTTF* sender) { (void)sender; return false; }
};

class TextFieldTTF : public LabelTTF, public IMEDelegate {
public:
    static TextFieldTTF* create(const std::string& placeholder, const std::string& fontName, float fontSize);
    static TextFieldTTF* create(const std::string& placeholder, const Size& dimensions, TextAlignment alignment,
                                const std::string& fontName, float fontSize);

    void setDelegate(TextFieldDelegate* delegate) { m_delegate = delegate; }  // not owned
    TextFieldDelegate* getDelegate() const { return m_delegate; }

    // The input text; the placeholder shows while it is empty.
    void setString(const std::string& text) override;
    const std::string& getString() const override { return m_inputText; }
    // Characters of the input text.
    int getCharCount() const { return m_charCount; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return m_placeholder; }
    void setColorSpaceHolder(const Color3B& color);
    const Color3B& getColorSpaceHolder() const { return m_placeholderColor; }
    // What one character of more than one byte counts for against a length limit (1
    // unless set; values below 1 count as 1).
    void setMultiByteCharWeight(int weight) { m_multiByteCharWeight = weight < 1 ? 1 : weight; }
    int getMultiByteCharWeight() const { return m_multiByteCharWeight; }

    // IMEDelegate
    bool attachWithIME() override;
    bool detachWithIME() override;
    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    void insertText(const char* text, int length) override;
    void deleteBackward() override;
    const char* getContentText() override { return m_inputText.c_str(); }

    void draw(Visitor& visitor) override;

protected:
    TextFieldTTF() = default;
    bool initWithPlaceHolder(const std::string& placeholder, const Size& dimensions, TextAlignment alignment,
                             const std::string& fontName, float fontSize);
    const std::string& shownText() const override { return m_inputText.empty() ? m_placeholder : m_inputText; }
    // Draws the text or the placeholder again, in the text's tint or the placeholder's.
    void showText();

    TextFieldDelegate* m_delegate = nullptr;
    std::string m_inputText;
    std::string m_placeholder;
    Color3B m_textColor{255, 255, 255};  // the tint kept while the placeholder shows
    Color3B m_placeholderColor{127, 127, 127};
    bool m_showingPlaceholder = false;
    int m_charCount = 0;
    int m_multiByteCharWeight = 1;
};

}  // namespace engine
