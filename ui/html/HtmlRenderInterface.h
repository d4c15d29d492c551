#pragma once
// What the cells ask of whoever shows them: measuring text and images, and drawing text,
// images, rectangles and lines. Positions are page points (x right, y down). The page
// holds a pointer to one and owns none.

#include <string>

#include "Classes/Utf16String.h"
#include "platform/engine/FontDefinition.h"
#include "ui/html/HtmlTypes.h"

class HtmlCell;
class TagBase;

class HtmlRenderInterface {
public:
    virtual ~HtmlRenderInterface() = default;

    virtual void getImageSize(const std::string& name, int& width, int& height) = 0;
    virtual void getTextExtent(const engine::FontDefinition& font, const Utf16String& text, int& width,
                               int& height) = 0;
    // How many units of text fit into maxWidth (see HtmlRenderInterface.cpp).
    virtual void getFitLenght(const engine::FontDefinition& font, const Utf16String& text, int maxWidth, int& count);
    // A cell for a node the handlers cannot show themselves (input), or null.
    virtual HtmlCell* createCell(TagBase* node) = 0;
    // The four numbers are always 0, 0, 1, 1.
    virtual void drawImg(const std::string& name, int x, int y, int width, int height, float u0, float v0, float u1,
                         float v1) = 0;
    virtual void drawRect(int x, int y, int width, int height, const HtmlColor& color);
    virtual void drawText(const Utf16String& text, int x, int y, int width, int height, const HtmlColor& color,
                          const engine::FontDefinition& font) = 0;
    virtual void drawLine(int x1, int y1, int x2, int y2, const HtmlColor& color);
    virtual const HtmlColor& getHerfPushedColor();
    virtual const HtmlColor& getHerfHoverColor();
    virtual bool isDrawHyperlinkUnderline() { return true; }
};
