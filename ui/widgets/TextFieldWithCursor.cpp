/*
 * Runs a one-line text input with a blinking cursor and an optional script handler that can take
 * over edits. The field is its own text delegate and listens for touches between onEnter() and
 * onExit(); a tap inside attaches the keyboard and shows the cursor, a tap outside does the
 * reverse. Typed text is weighed by countOf(), checked against the limit, offered to the handler
 * and appended only if that declines. After each edit the field makes itself, placeCursor()
 * measures the text again to move the cursor.
 */
#include "ui/widgets/TextFieldWithCursor.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/engine/Action.h"
#include "platform/engine/Director.h"
#include "platform/engine/Image.h"
#include "platform/engine/ScriptEngine.h"
#include "ui/lua/ScriptHandlerCall.h"

using namespace engine;

namespace {
const char* const kLuaType = "TextFieldWithCursor";
constexpr int kAlignLeftTop = 16 * 1 + 1;
}  // namespace

TextFieldWithCursor* TextFieldWithCursor::create() {
    auto* field = new TextFieldWithCursor;
    if (!field->init()) {
        delete field;
        return nullptr;
    }
    field->autorelease();
    return field;
}

TextFieldWithCursor::~TextFieldWithCursor() {
    releaseScriptHandler(m_charHandler);
    safeRelease(m_cursor);
}

bool TextFieldWithCursor::init() {
    if (!LabelTTF::init()) return false;
    initCursorSprite();
    return true;
}

void TextFieldWithCursor::initCursorSprite() {
    if (m_cursor) return;
    // The height is settled here: placeCursor() later changes x and keeps this y.
    m_cursorPos = Point(0, getContentSize().height / 2);
    m_cursor = LayerColor::create(m_cursorColor, static_cast<float>(m_cursorWidth), getFontSize());
    // The field's own reference, besides the one the child list holds; the destructor gives it
    // back.
    m_cursor->retain();
    m_cursor->setPosition(m_cursorPos);
    addChild(m_cursor);
    m_cursor->runAction(
        RepeatForever::create(Sequence::create(FadeOut::create(kBlinkSeconds), FadeIn::create(kBlinkSeconds))));
    // The blink runs on opacity alone, so visibility stays free to follow the keyboard.
    m_cursor->setVisible(false);
}

void TextFieldWithCursor::registerOnCharEventHandler(int handler) { replaceScriptHandler(m_charHandler, handler); }

void TextFieldWithCursor::unregisterOnCharEventHandler() { releaseScriptHandler(m_charHandler); }

// Centred on the origin to match the anchor-relative point it is tested against: dimensions 200 x
// 40 give x from -100 to 100 and y from -20 to 20.
Rect TextFieldWithCursor::getRect() const {
    const Size& size = getDimensions();
    return Rect(-size.width / 2, -size.height / 2, size.width, size.height);
}

bool TextFieldWithCursor::isInTextField(Touch* touch) const {
    Rect r = getRect();
    if (r.size.width <= 0 || r.size.height <= 0) return false;
    return r.containsPoint(convertTouchToNodeSpaceAR(touch));
}

void TextFieldWithCursor::onEnter() {
    TextFieldTTF::onEnter();
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, 0, false);
    setDelegate(this);
}

void TextFieldWithCursor::onExit() {
    Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    TextFieldTTF::onExit();
}

bool TextFieldWithCursor::attachWithIME() {
    if (m_cursor) m_cursor->setVisible(true);
    return TextFieldTTF::attachWithIME();
}

bool TextFieldWithCursor::detachWithIME() {
    if (m_cursor) m_cursor->setVisible(false);
    return TextFieldTTF::detachWithIME();
}

bool TextFieldWithCursor::touchBegan(Touch* touch, Event*) {
    m_beginPos = touch->getLocation();
    // Claims touches that start outside the field too, since touchEnded() needs them to detach the
    // keyboard.
    return true;
}

void TextFieldWithCursor::touchEnded(Touch* touch, Event*) {
    Point end = touch->getLocation();
    // The casts drop fractions, so a shift of 0.9 on either axis still counts as a tap, while 1.0
    // makes it a drag that leaves the keyboard as it is.
    if (static_cast<int>(std::fabs(end.x - m_beginPos.x)) >= 1 || static_cast<int>(end.y - m_beginPos.y) != 0) {
        m_beginPos = Point(-1, -1);
        return;
    }
    if (isInTextField(touch))
        attachWithIME();
    else
        detachWithIME();
}

void TextFieldWithCursor::placeCursor() {
    if (!m_cursor) return;
    const std::string& text = getString();
    float x = 0;
    if (!text.empty()) {
        const FontDefinition& font = getFontDefinition();
        x = Image::calculateStringSize(text, font.fontName, font.fontSize, kAlignLeftTop, font.shadow, font.stroke).width;
    }
    m_cursor->setPosition(Point(x, m_cursor->getPosition().y));
}

bool TextFieldWithCursor::onTextFieldAttachWithIME(TextFieldTTF*) {
    placeCursor();
    return false;
}

bool TextFieldWithCursor::onTextFieldDetachWithIME(TextFieldTTF*) { return false; }

// Weighs UTF-8 text by character: continuation bytes (10xxxxxx) are skipped, ASCII counts 1, and
// any other lead byte counts the multi-byte weight. With a weight of 2, "a" followed by a
// three-byte character gives 1 + 2 = 3. The sum is 64-bit and capped to fit an int.
int TextFieldWithCursor::countOf(const char* text, int length) const {
    int64_t count = 0;
    for (int i = 0; i < length; ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80) continue;
        count += byte < 0x80 ? 1 : getMultiByteCharWeight();
    }
    return static_cast<int>(std::min<int64_t>(count, 2147483647));
}

// The handler may run script code that releases the field: it is held for the call.
bool TextFieldWithCursor::callCharHandler(const char* text, int length, int count) {
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (!m_charHandler || !engine) return false;
    return engine->executeTextFieldCharEvent(m_charHandler, this, kLuaType,
                                             std::string(text, static_cast<size_t>(length)), count) != 0;
}

bool TextFieldWithCursor::onTextFieldInsertText(TextFieldTTF*, const char* text, int length) {
    // Only a newline arriving alone closes the keyboard; one inside longer text is handled like
    // any other character.
    if (length == 1 && text[0] == '\n') {
        detachWithIME();
        return true;
    }
    int count = countOf(text, length);
    // Text that does not fit is refused whole, not cut. With a limit of 10 and 9 used, a count of
    // 1 passes and 2 is dropped before the handler hears of it. The sum is 64-bit because a capped
    // count would overflow an int.
    if (static_cast<int64_t>(m_maxChars) < static_cast<int64_t>(getCharCount()) + count) return true;
    retain();
    bool taken = callCharHandler(text, length, count);
    if (!taken) {
        setString(getString() + std::string(text, static_cast<size_t>(length)));
        placeCursor();
    }
    // Comes last because it may destroy the field, which setString() and placeCursor() still use.
    release();
    return true;
}

bool TextFieldWithCursor::onTextFieldDeleteBackward(TextFieldTTF*, const char* deleted, int length) {
    // Negative counts tell the handler of a deletion: -1 for a single byte, minus the weight for a
    // longer character, whatever its byte length.
    int count = length <= 1 ? -1 : -getMultiByteCharWeight();
    retain();
    if (!callCharHandler(deleted, length, count)) {
        const std::string& text = getString();
        // Limits the cut to the text's size, as the unsigned subtraction below would otherwise
        // wrap round.
        size_t cut = std::min(text.size(), static_cast<size_t>(length));
        setString(text.substr(0, text.size() - cut));
        placeCursor();
    }
    release();
    return false;
}

// The fade sets the cursor's opacity every frame; the colour's alpha scales it.
bool TextFieldWithCursor::onDraw(TextFieldTTF*) {
    if (!m_cursor) return false;
    m_cursor->setColor(Color3B(m_cursorColor.r, m_cursorColor.g, m_cursorColor.b));
    // A fade opacity of 200 with a colour alpha of 128 gives 200 * 128 / 255 = 100.
    m_cursor->setOpacity(static_cast<uint8_t>(m_cursor->getOpacity() * m_cursorColor.a / 255));
    m_cursor->setContentSize(Size(static_cast<float>(m_cursorWidth), getFontSize()));
    return false;
}
