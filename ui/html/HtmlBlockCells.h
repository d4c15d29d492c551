#pragma once
// Containers made by div and filter.

#include "ui/html/HtmlContainerCell.h"

class TagDiv;
class TagFilter;

// A div's alignment, background image and, when the div gives a size, its width and its
// height as minimum height. Without a node it keeps the container defaults.
class HtmlDivCell : public HtmlContainerCell {
public:
    explicit HtmlDivCell(TagDiv* tag = nullptr);
};

// Shows its content only when its mask meets the layout's: otherwise the cell and all it
// holds are disabled and not laid out.
class HtmlFilterCell : public HtmlContainerCell {
public:
    explicit HtmlFilterCell(TagFilter* tag);
    void layout(int W, bool autoBreak, unsigned int mask) override;

private:
    TagFilter* m_filter;
};
