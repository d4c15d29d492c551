#pragma once
// A cell of the laid-out page: a rectangle in its parent container, built by the tag
// handlers while the markup is parsed and placed by the container's layout. Every cell
// may belong to a link.

#include <string>

class HtmlContainerCell;
class HtmlRenderInterface;
class TagA;
class TagBase;

// findCellByPos flags.
enum HtmlFindFlags { HTML_FIND_EXACT = 1, HTML_FIND_NEAREST_BEFORE = 2, HTML_FIND_NEAREST_AFTER = 4 };

class HtmlCell {
public:
    HtmlCell() = default;
    virtual ~HtmlCell() = default;
    HtmlCell(const HtmlCell&) = delete;
    HtmlCell& operator=(const HtmlCell&) = delete;

    virtual HtmlCell* getFirstChild() const { return nullptr; }
    // The natural (one-line) width.
    virtual int getMaxTotalWidth() const { return m_width; }
    // The cell at (x, y), relative to this cell (see HtmlCell.cpp for the flags).
    virtual HtmlCell* findCellByPos(int x, int y, unsigned int flags);
    // A cell of any size; the line layout relies on a cell without a break having no size.
    virtual bool isLinebreakAllowed() const { return m_width != 0 || m_height != 0; }
    virtual bool isTerminalCell() const { return true; }
    virtual TagA* getLink(int x, int y) const;
    virtual int getMinWidth() const { return m_width; }
    virtual void draw(HtmlRenderInterface* renderer, int x, int y, int clipTop, int clipBottom);
    virtual void layout(int width, bool autoBreak, unsigned int mask);
    virtual bool isTextCell() const { return false; }
    // Forgets the last layout.
    virtual void invalid() {}
    // Splits the cell so that its first part fits into maxWidth; false when it cannot.
    virtual bool breakCell(int maxWidth);
    virtual void setEnable(bool enabled) { m_enabled = enabled; }
    virtual bool getEnable() const { return m_enabled; }
    virtual void notifyWorldPosition(float x, float y);
    virtual TagBase* getTag() const = 0;
    // This cell when its link's href is name, else null.
    virtual HtmlCell* findCellByAnchor(const std::string& name);
    virtual HtmlCell* removeFirstChild() { return nullptr; }
    // The line ends after this cell.
    virtual bool forceBreakLine() const { return false; }
    // Called instead of draw for a cell outside the clip range (with what draw would get):
    // nothing is drawn, but what lives outside the renderer (a script's scene node) is
    // still put in its place.
    virtual void drawInvisible(HtmlRenderInterface* renderer, int x, int y) {
        (void)renderer, (void)x, (void)y;
    }

    // This cell's position plus those of its ancestors below stop (or up to the root).
    void getAbsPos(int& x, int& y, const HtmlCell* stop = nullptr) const;
    HtmlCell* getRootCell();
    int getDepth() const;

    HtmlCell* getNext() const { return m_next; }
    void setNext(HtmlCell* next) { m_next = next; }
    HtmlContainerCell* getParent() const { return m_parent; }
    void setParentLink(HtmlContainerCell* parent) { m_parent = parent; }
    int getWidth() const { return m_width; }
    void setWidth(int width) { m_width = width; }
    int getHeight() const { return m_height; }
    void setHeight(int height) { m_height = height; }
    int getDescent() const { return m_descent; }
    void setDescent(int descent) { m_descent = descent; }
    int getX() const { return m_x; }
    int getY() const { return m_y; }
    void setPosition(int x, int y) { m_x = x, m_y = y; }
    TagA* getLinkTag() const { return m_link; }
    void setLink(TagA* link) { m_link = link; }

protected:
    HtmlCell* m_next = nullptr;
    HtmlContainerCell* m_parent = nullptr;
    int m_width = 0, m_height = 0;
    int m_descent = 0;  // how far the cell reaches below its baseline position
    int m_x = 0, m_y = 0;
    TagA* m_link = nullptr;
    bool m_enabled = true;
};
