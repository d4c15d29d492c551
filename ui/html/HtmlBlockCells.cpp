/*
 * Copies a div's settings into its container once, at construction, while a filter checks its
 * tag's mask again at each layout.
 */
#include "ui/html/HtmlBlockCells.h"

#include "ui/html/HtmlTags.h"

HtmlDivCell::HtmlDivCell(TagDiv* tag) {
    if (!tag) return;
    m_tag = tag;
    m_align = tag->align;
    m_valign = tag->valign;
    setBackgroundImage(tag->background);
    if (!tag->sizeGiven) return;
    m_width = m_widthValue = tag->width;
    m_widthUnit = tag->widthUnit;
    m_height = m_minHeight = tag->height;
    m_minHeightAlign = tag->valign;
    m_layoutWidth = -1;
}

HtmlFilterCell::HtmlFilterCell(TagFilter* tag) : m_filter(tag) { m_tag = tag; }

void HtmlFilterCell::layout(int W, bool autoBreak, unsigned int mask) {
    // A filter mask of 2 meets a layout mask of 3 but not 1.
    if (m_filter && (m_filter->mask & mask) == 0) {
        setEnable(false);
        return;
    }
    // An earlier layout with another mask may have disabled the cell.
    setEnable(true);
    HtmlContainerCell::layout(W, autoBreak, mask);
}
