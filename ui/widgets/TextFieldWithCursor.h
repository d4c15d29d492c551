#pragma once
// The engine's TTF text field with a blinking cursor after its text, a maximum number of
// characters, tap-to-focus handling and a Lua handler that sees (and may refuse) every
// insertion and deletion. The field is its own text-field delegate and its own touch
// handler (priority 0, swallowing nothing) while it is in the running scene.
//
// A tap (a touch that ends where it began, to the point) inside the field's fixed box
// opens the keyboard; a tap anywhere else closes it; a touch that moved does neither.
// Inserting: "\n" closes the keyboard and inserts nothing; every character of the text
// counts against the maximum (one byte 1, more bytes the field's multi-byte weight), and
// text that does not fit is refused whole; the handler, called as handler(field, text,
// count), takes the text by answering true; otherwise the field appends it and moves the
// cursor behind it. Deleting: the handler gets (field, text, -count); the character goes
// either way, and unless the handler answered true the cursor follows the text.

#include "platform/engine/Sprite.h"
#include "platform/engine/TextFieldTTF.h"
#include "platform/engine/TouchDispatcher.h"

class TextFieldWithCursor : public engine::TextFieldTTF,
                            public engine::TextFieldDelegate,
                            public engine::TouchDelegate {
public:
    static constexpr float kBlinkSeconds = 0.25f;

    static TextFieldWithCursor* create();  // autoreleased; null if it cannot start
    ~TextFieldWithCursor() override;

    bool init();
    void initCursorSprite();

    void setCursorColor(const engine::Color4B& color) { m_cursorColor = color; }
    const engine::Color4B& getCursorColor() const { return m_cursorColor; }
    void setCursorWidth(int width) { m_cursorWidth = width; }
    int getCursorWidth() const { return m_cursorWidth; }
    void setMaxChar(int count) { m_maxChars = count; }
    int getMaxChar() const { return m_maxChars; }
    engine::LayerColor* getCursor() const { return m_cursor; }

    // Releases the handler it replaces.
    void registerOnCharEventHandler(int handler);
    void unregisterOnCharEventHandler();
    int getCharEventHandler() const { return m_charHandler; }

    // (-w/2, -h/2, w, h), (w, h) the label's fixed dimensions.
    engine::Rect getRect() const;
    bool isInTextField(engine::Touch* touch) const;

    void onEnter() override;
    void onExit() override;
    bool attachWithIME() override;
    bool detachWithIME() override;

    // TouchDelegate
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    void touchEnded(engine::Touch* touch, engine::Event* event) override;

    // TextFieldDelegate
    bool onTextFieldAttachWithIME(engine::TextFieldTTF* sender) override;
    bool onTextFieldDetachWithIME(engine::TextFieldTTF* sender) override;
    bool onTextFieldInsertText(engine::TextFieldTTF* sender, const char* text, int length) override;
    bool onTextFieldDeleteBackward(engine::TextFieldTTF* sender, const char* deleted, int length) override;
    bool onDraw(engine::TextFieldTTF* sender) override;

private:
    TextFieldWithCursor() = default;
    // What the text counts against the maximum.
    int countOf(const char* text, int length) const;
    // The handler's answer; false without a handler.
    bool callCharHandler(const char* text, int length, int count);
    // The cursor's x: behind the text, or 0 without text.
    void placeCursor();

    engine::Point m_beginPos{-1, -1};
    engine::LayerColor* m_cursor = nullptr;  // a child, retained (scripts may remove it)
    engine::Point m_cursorPos;
    int m_maxChars = 2147483647;
    int m_charHandler = 0;
    engine::Color4B m_cursorColor{0, 0, 0, 255};
    int m_cursorWidth = 4;
};
