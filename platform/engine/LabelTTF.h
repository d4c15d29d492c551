#pragma once
// A sprite that shows device text (FreeTypeText): the text, its face name and pixel size,
// its alignment and an optional fixed box (dimensions; 0 by 0: as large as the text). The
// picture is drawn again whenever one of them changes; empty text shows nothing and has
// the content size of the box.

#include <string>

#include "platform/engine/FontDefinition.h"
#include "platform/engine/Sprite.h"

namespace engine {

class LabelTTF : public Sprite {
public:
    static constexpr const char* kDefaultFontName = "system";
    static constexpr int kDefaultFontSize = 12;

    // "" in the default face and size.
    static LabelTTF* create();  // autoreleased
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions = Size(), TextAlignment hAlignment = kTextAlignmentCenter,
                            VerticalTextAlignment vAlignment = kVerticalTextAlignmentTop);

    bool init();
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
                        const Size& dimensions = Size(), TextAlignment hAlignment = kTextAlignmentCenter,
                        VerticalTextAlignment vAlignment = kVerticalTextAlignmentTop);

    // The text shown.
    virtual void setString(const std::string& text);
    virtual const std::string& getString() const { return m_string; }

    void setFontName(const std::string& name);
    const std::string& getFontName() const { return m_definition.fontName; }
    void setFontSize(float size);
    float getFontSize() const { return static_cast<float>(m_definition.fontSize); }
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return m_definition.dimensions; }
    void setHorizontalAlignment(TextAlignment alignment);
    TextAlignment getHorizontalAlignment() const { return m_definition.alignment; }
    void setVerticalAlignment(VerticalTextAlignment alignment);
    VerticalTextAlignment getVerticalAlignment() const { return m_definition.vertAlignment; }
    const FontDefinition& getFontDefinition() const { return m_definition; }

protected:
    LabelTTF() = default;
    // Draws shown (the text, or what a subclass shows instead) into a new texture.
    void updateTexture(const std::string& shown);
    // What updateTexture draws when a setting changes; the text by default.
    virtual const std::string& shownText() const { return m_string; }

    FontDefinition m_definition;
    std::string m_string;
};

}  // namespace engine
