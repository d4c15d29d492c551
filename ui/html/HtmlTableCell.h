#pragma once
// A table: one plain container per td as its children, a grid of slots (row by column)
// pointing at them, and a record per column. Columns are pixel, percent or free (width
// 0); their minimum and natural widths come from the content at the first layout, and
// every layout at a new width shares the width out among them, lays out the rows and
// gives every td of a row the row's height.
//
// Markup from outside sizes the grid, so the grid is bounded: it holds at most kMaxSlots
// slots (rows times columns). A span that would take it past that is clipped to the grid
// as it is, and a tr or td that finds no room within it is dropped (addRow and addCell
// say so; the first time in a table, one log line). Every layout pass is linear in the
// slots.

#include <vector>

#include "ui/html/HtmlContainerCell.h"

class TagTable;
class TagTd;
class TagTr;

struct HtmlTableColumn {
    int width = 0;  // asked for; 0: free
    int units = HTML_UNIT_PIXELS;
    int minWidth = -1;  // -1 until computed
    int maxWidth = -1;
    int left = 0;
    int pixelWidth = 0;
    bool text = false;  // the column's last td holds text, so the column may shrink
};

struct HtmlTableSlot {
    enum State { kCovered = 0, kUsed = 1, kFree = 2 };
    HtmlContainerCell* container = nullptr;  // a child of the table
    int colspan = 1, rowspan = 1;
    int minHeight = 0;
    int valign = VALIGN_MIDDLE;
    int state = kFree;
    bool nowrap = false;
};

class HtmlTableCell : public HtmlContainerCell {
public:
    // Spans are capped: a span is a rectangle of slots.
    static constexpr int kMaxSpan = 256;
    // Rows times columns.
    static constexpr long long kMaxSlots = 65536;

    explicit HtmlTableCell(TagTable* tag);

    // A new row: the next td starts it. False: the grid cannot take another row, so the
    // tr and all its tds are to be dropped.
    bool addRow(TagTr* row);
    // Places td's container in the next free slot of the current row. False: the grid
    // has no slot for it; the container is not the table's, and the td is to be dropped.
    bool addCell(TagTd* td, HtmlContainerCell* container);

    void layout(int W, bool autoBreak, unsigned int mask) override;
    // A table ends the line it is on.
    bool forceBreakLine() const override { return true; }

    int getColumnCount() const { return static_cast<int>(m_columns.size()); }
    int getRowCount() const { return static_cast<int>(m_grid.size()); }
    const HtmlTableColumn& getColumn(int j) const { return m_columns[static_cast<size_t>(j)]; }
    const HtmlTableSlot& getSlot(int i, int j) const { return m_grid[static_cast<size_t>(i)][static_cast<size_t>(j)]; }
    int getSpacing() const { return m_spacing; }
    int getPadding() const { return m_padding; }
    // Rows times columns, and the trs and tds dropped.
    long long getSlotCount() const { return static_cast<long long>(m_grid.size()) * static_cast<long long>(m_columns.size()); }
    int getDroppedCount() const { return m_dropped; }

private:
    void computeMinMaxWidths();
    void updateMinMaxWidth();
    void updateMaxTotalWidth();
    void adjustMutableCol(long long width);
    void doLayout(int W, bool autoBreak, unsigned int mask);
    // False, and nothing grown, when the grid would pass kMaxSlots.
    bool fits(size_t rows, size_t columns) const;
    bool growColumns(size_t count);
    bool growRows(size_t count);
    // A tr or td without room: counted; false.
    bool drop();
    // The first time the bound bites in this table: one log line.
    void logBound();
    // The span of a td at (row, column) that the grid can hold.
    void clipSpan(size_t row, size_t column, int& rowspan, int& colspan);
    // The width of a td starting at column j: its columns and the spacing between them.
    long long spannedWidth(size_t j, int colspan) const;

    TagTable* m_tableTag;
    bool m_hasBorder;
    std::vector<HtmlTableColumn> m_columns;
    std::vector<std::vector<HtmlTableSlot>> m_grid;  // rows of slots
    int m_spacing;
    int m_padding;
    int m_currentColumn = -1;
    int m_currentRow = -1;
    int m_dropped = 0;
    bool m_boundLogged = false;
};
