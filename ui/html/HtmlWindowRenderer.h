#pragma once
// The renderer of HtmlCtrl: measures with the engine's text services and draws into
// texture atlases of the node. Every text run becomes a texture of its own with one quad,
// every image one quad on its texture, every bitmap-font run (a font name ending in
// ".fnt") one quad per glyph. Rectangles and lines are not drawn, so background colours,
// borders and link underlines do not show; background images do.
//
// Images and bitmap fonts are named by their package names: absolute paths are refused.
//
// Drawing keeps to a draw area (HtmlCtrl sets it to what can show, and a margin): a text
// or image wholly outside it makes no texture and no quad, so a long page costs what its
// shown part holds.

#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/TextureAtlas.h"
#include "ui/html/HtmlPageArea.h"
#include "ui/html/HtmlRenderInterface.h"

class HtmlWindowRenderer : public HtmlRenderInterface {
public:
    // node: the rich-text node (children of lua tags go there); atlases: its list, which
    // each draw appends to (retained).
    HtmlWindowRenderer(engine::Node* node, std::vector<engine::TextureAtlas*>* atlases);
    // Releases the script handler ids of the lua tags.
    ~HtmlWindowRenderer() override;

    void getImageSize(const std::string& name, int& width, int& height) override;
    void getTextExtent(const engine::FontDefinition& font, const Utf16String& text, int& width, int& height) override;
    HtmlCell* createCell(TagBase* node) override;
    void drawImg(const std::string& name, int x, int y, int width, int height, float u0, float v0, float u1,
                 float v1) override;
    void drawRect(int x, int y, int width, int height, const HtmlColor& color) override;
    void drawText(const Utf16String& text, int x, int y, int width, int height, const HtmlColor& color,
                  const engine::FontDefinition& font) override;
    void drawLine(int x1, int y1, int x2, int y2, const HtmlColor& color) override;
    const HtmlColor& getHerfPushedColor() override { return m_linkColor; }
    const HtmlColor& getHerfHoverColor() override { return m_linkColor; }
    bool isDrawHyperlinkUnderline() override { return m_underlineLinks; }

    void setZ(float z) { m_z = z; }
    float getZ() const { return m_z; }
    // The node's displayed colour and opacity, set before each redraw.
    void setColor(const HtmlColor& color) { m_color = color; }
    const HtmlColor& getColor() const { return m_color; }
    void setDefaultFontSize(float size) { m_defaultFontSize = size; }
    float getDefaultFontSize() const { return m_defaultFontSize; }
    void setPositionOffset(const engine::Point& offset) { m_positionOffset = offset; }
    const engine::Point& getPositionOffset() const { return m_positionOffset; }
    engine::Node* getNode() const { return m_node; }
    // Where drawing may put quads (unbounded at first).
    void setDrawArea(const HtmlPageArea& area) { m_drawArea = area; }
    const HtmlPageArea& getDrawArea() const { return m_drawArea; }
    // The page area that a rectangle of the node's space (the quads' coordinates) shows:
    // the quad placement undone.
    HtmlPageArea pageAreaOf(const engine::Rect& local) const;
    // A lua tag's handler id, released with the renderer.
    void addScriptHandler(int handler) { m_scriptHandlers.push_back(handler); }
    const std::vector<int>& getScriptHandlers() const { return m_scriptHandlers; }

private:
    // A page rectangle as a quad in the node's coordinates (y upwards), in pixels.
    engine::V3F_C4B_T2F_Quad placeQuad(float x, float y, float width, float height) const;
    void appendAtlas(engine::TextureAtlas* atlas);
    void drawBMFontText(const Utf16String& text, int x, int y, const engine::FontDefinition& font);

    float m_defaultFontSize = 3.0f;
    float m_z = 0;
    HtmlColor m_color{255, 255, 255, 255};
    engine::Point m_positionOffset;
    engine::Node* m_node;
    bool m_underlineLinks = true;
    std::vector<int> m_scriptHandlers;
    HtmlColor m_linkColor{255, 214, 89, 0};
    std::vector<engine::TextureAtlas*>* m_atlases;
    HtmlPageArea m_drawArea = HtmlPageArea::unbounded();
};

// True when a font name names a bitmap font (its last "." starts exactly ".fnt").
bool isBitmapFontName(const std::string& name);
