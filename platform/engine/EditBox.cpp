/*
 * Keeps the entered text in m_text and treats the label as a view of it: changes to the text, the
 * placeholder or the colour end in showText. Touches decide when to attach to the input method,
 * which then calls insertText and deleteBackward. The delegate hears of a change after it has been
 * stored and shown, so it can read the new text or set another.
 */
#include "platform/engine/EditBox.h"

#include <algorithm>

#include "platform/engine/Utf.h"

namespace engine {

namespace {
const Color3B kPlaceholderColor(127, 127, 127);
}  // namespace

EditBox* EditBox::create(const Size& size) {
    auto* box = new EditBox;
    box->initWithSize(size);
    box->autorelease();
    return box;
}

EditBox::~EditBox() { safeRelease(m_label); }

bool EditBox::initWithSize(const Size& size) {
    setContentSize(size);
    // The font takes two thirds of the height, so a box 60 high gets size 40.
    m_label = LabelTTF::create("", LabelTTF::kDefaultFontName, size.height * 2 / 3, size, kTextAlignmentLeft,
                               kVerticalTextAlignmentCenter);
    m_label->retain();
    m_label->setAnchorPoint(Point(0, 0));
    addChild(m_label);
    setTouchMode(TouchMode::OneByOne);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    return true;
}

void EditBox::showText() {
    m_label->setColor(m_text.empty() ? kPlaceholderColor : m_fontColor);
    m_label->setString(m_text.empty() ? m_placeholder : m_text);
}

void EditBox::setText(const std::string& text) {
    m_text = text;
    showText();
}

void EditBox::setPlaceHolder(const std::string& text) {
    m_placeholder = text;
    showText();
}

void EditBox::setFontColor(const Color3B& color) {
    m_fontColor = color;
    showText();
}

bool EditBox::isInside(Touch* touch) const {
    Point p = convertTouchToNodeSpace(touch);
    return Rect(0, 0, m_contentSize.width, m_contentSize.height).containsPoint(p);
}

bool EditBox::touchBegan(Touch* touch, Event*) {
    // A hidden box takes no touch. The result is kept because the end of the touch counts only if
    // it began inside.
    m_beganInside = isVisible() && isInside(touch);
    return m_beganInside;
}

void EditBox::touchEnded(Touch* touch, Event*) {
    if (m_beganInside && isInside(touch)) attachWithIME();
    m_beganInside = false;
}

// Delegates may run script code that releases the box: it is held for their calls.
void EditBox::didAttachWithIME() {
    retain();
    if (m_delegate) m_delegate->editBoxEditingDidBegin(this);
    release();
}

void EditBox::didDetachWithIME() {
    retain();
    if (m_delegate) m_delegate->editBoxEditingDidEnd(this);
    release();
}

void EditBox::insertText(const char* text, int length) {
    if (!text || length <= 0) return;
    retain();
    std::string inserted(text, static_cast<size_t>(length));
    size_t newline = inserted.find('\n');
    // What follows the first line feed is dropped: "ab\ncd" inserts "ab" and then ends the
    // editing.
    if (newline != std::string::npos) inserted.erase(newline);
    // The std::min keeps the unsigned subtraction from wrapping when the text is already over the
    // limit; the room is then 0.
    if (m_maxLength > 0) {
        // Whole characters only, up to the limit.
        size_t room = static_cast<size_t>(m_maxLength) - std::min(static_cast<size_t>(m_maxLength), utf8CharCount(m_text));
        size_t end = 0, chars = 0;
        while (end < inserted.size()) {
            // Bytes of the form 10xxxxxx continue a character. With room for 1, the bytes C3 A9 61
            // keep C3 A9: end moves to 2, then the second character breaks the loop.
            size_t next = end + 1;
            while (next < inserted.size() && (static_cast<unsigned char>(inserted[next]) & 0xC0) == 0x80) ++next;
            if (++chars > room) break;
            end = next;
        }
        inserted.erase(end);
    }
    // When nothing fits, the delegate hears of no change.
    if (!inserted.empty()) {
        setText(m_text + inserted);
        if (m_delegate) m_delegate->editBoxTextChanged(this, m_text);
    }
    // The position refers to the text before it was cut; here it only tells that a line feed was
    // present.
    if (newline != std::string::npos) {
        detachWithIME();
        if (m_delegate) m_delegate->editBoxReturn(this);
    }
    release();
}

void EditBox::deleteBackward() {
    if (m_text.empty()) return;
    retain();
    // Removes a whole character, which may be several bytes, so the text stays valid UTF-8.
    setText(m_text.substr(0, m_text.size() - utf8LastCharLength(m_text)));
    if (m_delegate) m_delegate->editBoxTextChanged(this, m_text);
    release();
}

}  // namespace engine
