#pragma once
// The scene node that shows rich text. It owns one page and its window renderer; setting
// the text parses and lays the markup out at the node's content width. Drawing into the
// texture atlases happens only when the node is dirty (new text, colour or opacity);
// every frame draws the atlases.

#include <string>
#include <vector>

#include "platform/engine/NodeRGBA.h"
#include "platform/engine/TextureAtlas.h"

class HtmlPage;
class HtmlWindowRenderer;

class HtmlCtrl : public engine::NodeRGBA {
public:
    // initWithText(text), autoreleased.
    static HtmlCtrl* create(const char* text);
    HtmlCtrl() = default;
    ~HtmlCtrl() override;

    // Makes the page and the renderer, with "Helvetica-Bold" as the default font (white)
    // and the error font (red). With a text: parsed at an unbounded width, then the node
    // takes the page's natural size and is anchored in its centre.
    bool initWithText(const char* text);

    virtual const std::string& getText() const { return m_text; }
    // Parses and lays out at the content width. Ignored before initWithText.
    virtual void setText(const std::string& text);
    virtual bool getAutoBreak() const { return m_autoBreak; }
    // Takes effect at the next setText.
    virtual void setAutoBreak(bool autoBreak) { m_autoBreak = autoBreak; }

    // The page's natural one-line width and its height.
    int getWidth() const;
    int getHeight() const;

    void draw(engine::Visitor& visitor) override;
    void setColor(const engine::Color3B& color) override;
    void setOpacity(uint8_t opacity) override;
    void updateDisplayedColor(const engine::Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;

    HtmlPage* getPage() const { return m_page; }
    HtmlWindowRenderer* getRenderer() const { return m_renderer; }
    const std::vector<engine::TextureAtlas*>& getAtlases() const { return m_atlases; }
    bool isDirty() const { return m_dirty; }
    // Releases every atlas.
    void clearTextures();

private:
    void destroyPage();

    std::string m_text;
    bool m_autoBreak = true;
    HtmlPage* m_page = nullptr;
    HtmlWindowRenderer* m_renderer = nullptr;
    bool m_dirty = false;
    std::vector<engine::TextureAtlas*> m_atlases;  // retained
};
