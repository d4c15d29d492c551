/*
 * Keeps a text and its font settings and turns them into the sprite's texture. Each setter drops
 * out when its value is unchanged; otherwise it stores the value and calls updateTexture, so one
 * real change costs one redraw. The text drawn comes from the virtual shownText, which lets a
 * subclass display something other than the stored string.
 */
#include "platform/engine/LabelTTF.h"

#include "platform/engine/FreeTypeText.h"

namespace engine {

LabelTTF* LabelTTF::create() {
    auto* label = new LabelTTF;
    label->init();
    label->autorelease();
    return label;
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextAlignment hAlignment, VerticalTextAlignment vAlignment) {
    auto* label = new LabelTTF;
    label->initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
    label->autorelease();
    return label;
}

bool LabelTTF::init() { return initWithString("", kDefaultFontName, kDefaultFontSize); }

bool LabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextAlignment hAlignment, VerticalTextAlignment vAlignment) {
    m_definition.fontName = fontName;
    // The fraction is cut off, so 12.9 is drawn at 12.
    m_definition.fontSize = static_cast<int>(fontSize);
    m_definition.dimensions = dimensions;
    m_definition.alignment = hAlignment;
    m_definition.vertAlignment = vAlignment;
    // The string and the whole definition must be in place before the single redraw below, which
    // reads them all.
    m_string = text;
    updateTexture(shownText());
    return true;
}

void LabelTTF::setString(const std::string& text) {
    if (text == m_string) return;
    m_string = text;
    updateTexture(shownText());
}

void LabelTTF::setFontName(const std::string& name) {
    if (name == m_definition.fontName) return;
    m_definition.fontName = name;
    updateTexture(shownText());
}

void LabelTTF::setFontSize(float size) {
    // Compared after truncation: going from 12 to 12.7 changes nothing and draws nothing.
    int pixels = static_cast<int>(size);
    if (pixels == m_definition.fontSize) return;
    m_definition.fontSize = pixels;
    updateTexture(shownText());
}

void LabelTTF::setDimensions(const Size& dimensions) {
    if (dimensions == m_definition.dimensions) return;
    m_definition.dimensions = dimensions;
    updateTexture(shownText());
}

void LabelTTF::setHorizontalAlignment(TextAlignment alignment) {
    if (alignment == m_definition.alignment) return;
    m_definition.alignment = alignment;
    updateTexture(shownText());
}

void LabelTTF::setVerticalAlignment(VerticalTextAlignment alignment) {
    if (alignment == m_definition.vertAlignment) return;
    m_definition.vertAlignment = alignment;
    updateTexture(shownText());
}

void LabelTTF::updateTexture(const std::string& shown) {
    Texture2D* texture = nullptr;
    if (!shown.empty()) {
        texture = new Texture2D;
        // The checks further down rely on safeRelease leaving the pointer null, so a failed draw
        // takes the same path as empty text.
        if (!texture->initWithString(shown, m_definition)) safeRelease(texture);
    }
    setTexture(texture);
    if (texture) {
        // Gives up the reference from new; the sprite received the texture just before.
        texture->release();
        return;
    }
    // Nothing to draw (no text, or no GL context): the box alone, or the measured text.
    Size size = m_definition.dimensions;
    // Measuring happens only if neither side of the box is positive: a 200 by 50 box is used as it
    // is, while 0 by 0 takes the size of the text.
    if (size.width <= 0 && size.height <= 0 && !shown.empty()) size = FreeTypeText::measure(shown, m_definition);
    setTextureRect(Rect(0, 0, size.width, size.height));
}

}  // namespace engine
