#pragma once
// A cell holding a list of cells, laid out in lines: filled left to right, text broken to
// the line width, each line aligned (left, right, centre or justified), the cells of a
// line aligned vertically on its baseline, with indents and a minimum height. It draws its
// background, border and the children inside the clip range.

#include <string>

#include "ui/html/HtmlCell.h"
#include "ui/html/HtmlTypes.h"

class HtmlContainerCell : public HtmlCell {
public:
    HtmlContainerCell() = default;
    ~HtmlContainerCell() override;

    HtmlCell* getFirstChild() const override { return m_firstChild; }
    HtmlCell* getLastChild() const { return m_lastChild; }
    int getMaxTotalWidth() const override { return m_maxTotalWidth; }
    HtmlCell* findCellByPos(int x, int y, unsigned int flags) override;
    TagA* getLink(int x, int y) const override;
    int getMinWidth() const override;
    void draw(HtmlRenderInterface* renderer, int x, int y, int clipTop, int clipBottom) override;
    // Lays the children out at width W; a valid container at an unchanged W keeps its
    // result.
    void layout(int W, bool autoBreak, unsigned int mask) override;
    bool isTextCell() const override;
    void invalid() override { m_layoutWidth = -1; }
    void setEnable(bool enabled) override;
    TagBase* getTag() const override { return m_tag; }
    HtmlCell* findCellByAnchor(const std::string& name) override;
    HtmlCell* removeFirstChild() override;
    void drawInvisible(HtmlRenderInterface* renderer, int x, int y) override;
    virtual void setTag(TagBase* tag) { m_tag = tag; }

    // Appends cell (with any cells chained behind it) and invalidates the layout.
    void insertCell(HtmlCell* cell);
    // Links cell right after the child after and invalidates the layout.
    void insertCell(HtmlCell* cell, HtmlCell* after);
    // Appends this container to container.
    void setParent(HtmlContainerCell* container) { container->insertCell(this); }
    // Unlinks cell (not deleted).
    void removeCell(HtmlCell* cell);
    // Deletes every child and invalidates the layout.
    void clear();

    // All bytes 0: ignored.
    void setBackgroundColor(const HtmlColor& color);
    // Empty: ignored.
    void setBackgroundImage(const std::string& name);
    // All four indents: v pixels, or v percent of the width (stored negative).
    void setAllIndent(int v, int unit);
    void setBorder(const HtmlColor& color);

    void setIndent(int left, int right, int top, int bottom);
    int getMinHeight() const { return m_minHeight; }
    void setMinHeight(int h) { m_minHeight = h; }
    int getAlign() const { return m_align; }
    void setAlign(int align) { m_align = align; }
    int getMinHeightAlign() const { return m_minHeightAlign; }
    void setMinHeightAlign(int align) { m_minHeightAlign = align; }
    int getVAlign() const { return m_valign; }
    void setVAlign(int valign) { m_valign = valign; }
    int getLayoutWidth() const { return m_layoutWidth; }
    void setLayoutWidth(int w) { m_layoutWidth = w; }
    int getWidthValue() const { return m_widthValue; }
    int getWidthUnit() const { return m_widthUnit; }
    void setWidthValue(int value, int unit) { m_widthValue = value, m_widthUnit = unit; }
    int getBackgroundKind() const { return m_backgroundKind; }
    const HtmlColor& getBackgroundColor() const { return m_backgroundColor; }
    const std::string& getBackgroundImage() const { return m_backgroundImage; }
    bool hasBorder() const { return m_border; }
    const HtmlColor& getBorderColor() const { return m_borderColor; }
    int getMaxLineWidth() const { return m_maxLineWidth; }

protected:
    // The line that starts at first ends at the returned cell; next gets the cell after it.
    HtmlCell* fillLine(HtmlCell* first, long long lineWidth, bool autoBreak, long long& x, int& up, int& down,
                       long long& naturalWidth);
    void placeLine(HtmlCell* first, HtmlCell* last, long long x, long long lineWidth, int left, int yOffset);
    void justifyLine(HtmlCell* first, HtmlCell* last, long long x, long long lineWidth, int left, int yOffset);

    HtmlCell* m_firstChild = nullptr;
    HtmlCell* m_lastChild = nullptr;
    // A negative left or right indent is that many percent of the width; top and bottom
    // are pixels.
    int m_indentLeft = 0, m_indentRight = 0, m_indentTop = 0, m_indentBottom = 0;
    int m_minHeight = 0;
    int m_maxTotalWidth = 0;
    int m_align = HALIGN_LEFT;
    int m_minHeightAlign = VALIGN_BOTTOM;  // where the content goes when the minimum height is larger
    int m_valign = VALIGN_BOTTOM;  // of the cells within a line
    int m_layoutWidth = -1;  // width of the last layout; -1: invalid
    int m_widthValue = 100;
    int m_widthUnit = HTML_UNIT_PERCENT;
    int m_backgroundKind = 0;  // 0 none, 1 colour, 2 image
    HtmlColor m_backgroundColor{0, 0, 0, 0};
    std::string m_backgroundImage;
    bool m_border = false;
    HtmlColor m_borderColor{0, 0, 0, 0};
    TagBase* m_tag = nullptr;
    int m_maxLineWidth = 0;
};
