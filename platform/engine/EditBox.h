#pragma once
// A box of text input. A tap inside it (the touch begins and ends inside) opens the
// keyboard: the box attaches to the input method and its delegate hears that editing
// began. Inserted text is appended up to the maximum length (in characters; 0 or less:
// no limit) and reported as a change; a "\n" ends the editing: the keyboard closes, the
// delegate hears that editing ended and then that return was pressed. The text (or,
// while it is empty, the placeholder) is shown by a label child.

#include <string>

#include "platform/engine/IMEDispatcher.h"
#include "platform/engine/LabelTTF.h"
#include "platform/engine/Layer.h"

namespace engine {

class EditBox;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* editBox) { (void)editBox; }
    virtual void editBoxEditingDidEnd(EditBox* editBox) { (void)editBox; }
    virtual void editBoxTextChanged(EditBox* editBox, const std::string& text) { (void)editBox, (void)text; }
    virtual void editBoxReturn(EditBox* editBox) = 0;
};

class EditBox : public Layer, public IMEDelegate {
public:
    static EditBox* create(const Size& size);  // autoreleased
    ~EditBox() override;

    void setDelegate(EditBoxDelegate* delegate) { m_delegate = delegate; }  // not owned
    EditBoxDelegate* getDelegate() const { return m_delegate; }

    void setText(const std::string& text);
    const std::string& getText() const { return m_text; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return m_placeholder; }
    void setMaxLength(int length) { m_maxLength = length; }
    int getMaxLength() const { return m_maxLength; }
    void setFontSize(float size) { m_label->setFontSize(size); }
    void setFontColor(const Color3B& color);
    LabelTTF* getLabel() const { return m_label; }

    // Touch (one-by-one, not swallowing).
    bool touchBegan(Touch* touch, Event* event) override;
    void touchEnded(Touch* touch, Event* event) override;
    // Input method.
    void didAttachWithIME() override;
    void didDetachWithIME() override;
    void insertText(const char* text, int length) override;
    void deleteBackward() override;
    const char* getContentText() override { return m_text.c_str(); }

private:
    EditBox() = default;
    bool initWithSize(const Size& size);
    bool isInside(Touch* touch) const;
    void showText();

    EditBoxDelegate* m_delegate = nullptr;
    LabelTTF* m_label = nullptr;  // a child, retained (scripts may remove it)
    std::string m_text;
    std::string m_placeholder;
    Color3B m_fontColor{255, 255, 255};
    int m_maxLength = 0;
    bool m_beganInside = false;
};

}  // namespace engine
