#pragma once
// The scene node that shows rich text. It owns one page and its window renderer; setting
// the text parses and lays the markup out at the node's content width. Drawing into the
// texture atlases happens only when the node is dirty (new text, colour or opacity) or
// when the part of the page that can show (the screen, or the clip of a clipping layer
// above) has moved out of what was drawn; every frame draws the atlases.
//
// Only what can show is drawn, with a margin of half its size around it, so the textures,
// quads and draw calls of a frame grow with the shown part of the page, not with the page.

#include <string>
#include <vector>

#include "platform/engine/NodeRGBA.h"
#include "platform/engine/TextureAtlas.h"
#include "ui/html/HtmlPageArea.h"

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
    // The page area the atlases hold (empty before the first draw, and while nothing of
    // the page could show).
    const HtmlPageArea& getDrawnArea() const { return m_drawnArea; }
    // Releases every atlas.
    void clearTextures();

private:
    void destroyPage();
    // The page area this draw pass can show: the clip square, narrowed by the scissor box,
    // taken back through the pass's transform. False when nothing can show.
    bool visiblePageArea(const engine::Visitor& visitor, HtmlPageArea& area) const;
    // Draws the page again into new atlases: the visible area and a margin around it (null:
    // nothing shows, so nothing is drawn; script nodes are still placed).
    void redraw(const HtmlPageArea* visible);

    std::string m_text;
    bool m_autoBreak = true;
    HtmlPage* m_page = nullptr;
    HtmlWindowRenderer* m_renderer = nullptr;
    bool m_dirty = false;
    std::vector<engine::TextureAtlas*> m_atlases;  // retained
    HtmlPageArea m_drawnArea;
};
