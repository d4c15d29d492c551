#pragma once
// One rich-text document: the markup's node tree under a root div, the cells built from
// it under a root cell, a default font, an error font and a renderer (not owned). Markup
// that is not well-formed leaves only the XML layer's error text, in the error font.

#include <string>

#include "ui/html/HtmlTypes.h"

class HtmlDivCell;
class HtmlRenderInterface;
class TagBase;
class TagFont;

class HtmlPage {
public:
    HtmlPage();
    // The same page; the given node is not used (a new root node replaces it).
    explicit HtmlPage(TagBase* node);
    ~HtmlPage();
    HtmlPage(const HtmlPage&) = delete;
    HtmlPage& operator=(const HtmlPage&) = delete;

    void setDefaultFont(const std::string& name, const HtmlColor& color);
    void setErrorInfoFont(const std::string& name, const HtmlColor& color);
    TagFont* getDefaultFont() const { return m_defaultFont; }
    TagFont* getErrorFont() const { return m_errorFont; }
    void setRenderInterface(HtmlRenderInterface* renderer) { m_renderer = renderer; }
    HtmlRenderInterface* getRenderInterface() const { return m_renderer; }

    // Replaces the content with the markup's.
    void setSource(const std::string& text);
    // Appends what the markup builds. Needs the default font and the renderer. While a
    // parse of this page runs (a script of a lua tag), the page's content cannot change:
    // such calls, and clear, are refused with a log line.
    void addSourcePiece(const std::string& text);
    void clear();

    void setPageWidth(int width);
    int getPageWidth() const { return m_pageWidth; }
    void setMask(unsigned int mask);
    unsigned int getMask() const { return m_mask; }
    // Every cell forgets its layout.
    void invalidAll();
    void layout(bool autoBreak);
    void draw(int clipTop, int clipBottom);
    // The natural one-line width and the laid-out height.
    int getWidth() const;
    int getHeight() const;
    TagBase* getDomTree() const { return m_domRoot; }
    HtmlDivCell* getCellTree() const { return m_rootCell; }

    // The link of the cell at (x, y): true with its href, value and id.
    bool getHerf(int x, int y, std::string& href, std::string& value, int& id) const;
    // The absolute position of the first enabled cell whose link is name; -1, -1 if none.
    void getPosByHerf(const std::string& name, int& x, int& y) const;
    void notifyWorldPosition(float x, float y);
    // Builds every cell again from the node tree.
    void rebuildCellTree();

private:
    bool refuseWhileParsing(const char* what) const;

    TagBase* m_domRoot;
    HtmlDivCell* m_rootCell;
    HtmlRenderInterface* m_renderer = nullptr;
    TagFont* m_defaultFont = nullptr;
    TagFont* m_errorFont = nullptr;
    unsigned int m_mask = 0xFFFFFFFF;
    int m_pageWidth = 0;
    int m_parsing = 0;
};
