#include "ui/html/HtmlTableCell.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "ui/html/HtmlNumbers.h"
#include "ui/html/HtmlTags.h"

namespace {

constexpr long long kUnbounded = 0xFFFFFF;  // a natural width with percents of 100 or more

bool isFree(const HtmlTableColumn& column) { return column.width == 0; }
// A column without width is free whatever its unit (a td without width leaves the unit
// pixels): its width comes from the free columns' share, so the pixel columns' step
// leaves it out (else a table without width would count it twice and come out wider
// than its content).
bool isFixedPixels(const HtmlTableColumn& column) { return column.units == HTML_UNIT_PIXELS && !isFree(column); }
bool isPercent(const HtmlTableColumn& column) { return column.units == HTML_UNIT_PERCENT && column.width != 0; }

}  // namespace

HtmlTableCell::HtmlTableCell(TagTable* tag)
    : m_tableTag(tag), m_hasBorder(tag && tag->border != 0), m_spacing(tag ? tag->cellspacing : 0),
      m_padding(tag ? tag->cellpadding : 0) {
    m_tag = tag;
    if (!tag) return;
    m_widthValue = tag->width;
    m_widthUnit = tag->widthUnit;
    m_minHeight = tag->height;
    m_minHeightAlign = VALIGN_TOP;
    setBackgroundColor(tag->bgcolor);
    setBackgroundImage(tag->background);
    m_borderColor = tag->bordercolor;  // the table draws no border of its own
}

bool HtmlTableCell::fits(size_t rows, size_t columns) const {
    return static_cast<long long>(rows) * static_cast<long long>(std::max<size_t>(columns, 1)) <= kMaxSlots;
}

bool HtmlTableCell::growColumns(size_t count) {
    if (count <= m_columns.size()) return true;
    if (!fits(m_grid.size(), count)) return false;
    m_columns.resize(count);
    for (std::vector<HtmlTableSlot>& row : m_grid) row.resize(count);
    return true;
}

bool HtmlTableCell::growRows(size_t count) {
    if (count <= m_grid.size()) return true;
    if (!fits(count, m_columns.size())) return false;
    m_grid.resize(count, std::vector<HtmlTableSlot>(m_columns.size()));
    return true;
}

void HtmlTableCell::logBound() {
    if (m_boundLogged) return;
    m_boundLogged = true;
    engine::printLog("HtmlTableCell: a table past %lld slots; its spans are clipped and the tds past it dropped",
                     kMaxSlots);
}

bool HtmlTableCell::drop() {
    ++m_dropped;
    logBound();
    return false;
}

void HtmlTableCell::clipSpan(size_t row, size_t column, int& rowspan, int& colspan) {
    size_t rows = std::max(m_grid.size(), row + static_cast<size_t>(rowspan));
    size_t columns = std::max(m_columns.size(), column + static_cast<size_t>(colspan));
    if (fits(rows, columns)) return;
    rowspan = static_cast<int>(std::min(static_cast<size_t>(rowspan), m_grid.size() - row));
    colspan = static_cast<int>(std::min(static_cast<size_t>(colspan), m_columns.size() - column));
    logBound();
}

// The row a tr starts is the one after the current row; it may be there already (made
// by a rowspan above) or must fit.
bool HtmlTableCell::addRow(TagTr*) {
    m_currentColumn = -1;
    auto next = static_cast<size_t>(std::min(m_currentRow + 1, getRowCount()));
    if (next < m_grid.size() || fits(next + 1, m_columns.size())) return true;
    m_currentRow = getRowCount();
    m_currentColumn = 0;
    return drop();
}

// A row or column the grid cannot take drops the td; the current row and column stay at
// the grid's edge, so the rest of a dropped row is dropped at once.
bool HtmlTableCell::addCell(TagTd* td, HtmlContainerCell* container) {
    if (!td || !container) return false;
    if (m_currentColumn == -1) {
        int next = std::min(m_currentRow + 1, getRowCount());
        if (next >= getRowCount()) growRows(static_cast<size_t>(next) + 1);
        m_currentRow = next;
    }
    if (m_currentRow >= getRowCount()) {
        m_currentColumn = 0;
        return drop();
    }
    auto row = static_cast<size_t>(m_currentRow);
    auto column = static_cast<size_t>(m_currentColumn + 1);
    while (column < m_columns.size() && m_grid[row][column].state != HtmlTableSlot::kFree) ++column;
    if (!growColumns(column + 1)) {
        m_currentColumn = std::max(getColumnCount() - 1, 0);
        return drop();
    }
    m_currentColumn = static_cast<int>(column);
    container->setTag(td);
    int colspan = std::clamp(td->colspan, 1, kMaxSpan), rowspan = std::clamp(td->rowspan, 1, kMaxSpan);
    clipSpan(row, column, rowspan, colspan);
    HtmlTableSlot slot;
    slot.container = container;
    slot.state = HtmlTableSlot::kUsed;
    slot.minHeight = td->height;
    slot.valign = td->valign;
    slot.nowrap = td->nowrap;
    slot.colspan = colspan;
    slot.rowspan = rowspan;
    m_grid[row][column] = slot;
    m_columns[column].width = td->width;
    m_columns[column].units = td->widthUnit;
    if (colspan > 1 || rowspan > 1) {
        growRows(row + static_cast<size_t>(rowspan));
        growColumns(column + static_cast<size_t>(colspan));
        for (size_t i = row; i < row + static_cast<size_t>(rowspan); ++i)
            for (size_t j = column; j < column + static_cast<size_t>(colspan); ++j) m_grid[i][j].state = HtmlTableSlot::kCovered;
        m_grid[row][column].state = HtmlTableSlot::kUsed;
    }
    container->setBackgroundColor(td->bgcolor);
    container->setBackgroundImage(td->background);
    if (m_hasBorder) container->setBorder(td->bordercolor);
    container->setAllIndent(m_padding, HTML_UNIT_PIXELS);
    container->setVAlign(td->valign);
    container->setAlign(td->align);
    return true;
}

// A table laid out again at the same width, with nothing invalidated in between, keeps
// its result, as other containers do: each table lays out its cells twice, so nested
// tables would otherwise multiply the work at every level.
void HtmlTableCell::layout(int W, bool autoBreak, unsigned int) {
    m_x = m_y = 0;
    if (W == m_layoutWidth) return;
    m_layoutWidth = W;
    computeMinMaxWidths();
    if (m_widthUnit == HTML_UNIT_PERCENT) {
        m_widthValue = std::clamp(m_widthValue, -100, 100);
        long long v = m_widthValue >= 0 ? m_widthValue : m_widthValue + 100;
        m_width = clampToInt(static_cast<long long>(W) * v / 100);
    } else {
        m_width = clampToInt(static_cast<long long>(m_widthValue) + (m_widthValue < 0 ? W : 0));
    }
    doLayout(W, autoBreak, 0xFFFFFFFF);  // filters inside tables always show
}

void HtmlTableCell::computeMinMaxWidths() {
    if (m_columns.empty() || m_columns[0].minWidth != -1) return;
    updateMinMaxWidth();
    updateMaxTotalWidth();
}

void HtmlTableCell::updateMinMaxWidth() {
    int narrow = clampToInt(2LL * m_padding + 1);
    for (size_t j = 0; j < m_columns.size(); ++j) {
        for (std::vector<HtmlTableSlot>& row : m_grid) {
            HtmlTableSlot& slot = row[j];
            if (slot.state != HtmlTableSlot::kUsed) continue;
            HtmlContainerCell* c = slot.container;
            c->layout(narrow, false, 0xFFFFFFFF);
            long long max = c->getMaxTotalWidth();
            long long min = slot.nowrap ? max : c->getWidth();
            long long spacing = static_cast<long long>(1 - slot.colspan) * m_spacing;
            int minShare = clampToInt((min + spacing) / slot.colspan);
            int maxShare = clampToInt((max + spacing) / slot.colspan);
            for (size_t k = j; k < j + static_cast<size_t>(slot.colspan) && k < m_columns.size(); ++k) {
                m_columns[k].minWidth = std::max(m_columns[k].minWidth, minShare);
                m_columns[k].maxWidth = std::max(m_columns[k].maxWidth, maxShare);
            }
            m_columns[j].text = c->isTextCell();
        }
    }
}

void HtmlTableCell::updateMaxTotalWidth() {
    long long total = 0, percent = 0;
    for (const HtmlTableColumn& column : m_columns) {
        if (column.units == HTML_UNIT_PIXELS)
            total += std::max(column.width, column.minWidth);
        else if (isPercent(column))
            percent += column.width;
        else
            total += column.maxWidth;
    }
    long long natural = percent < 100 ? total * 100 / (100 - percent) : kUnbounded;
    m_maxTotalWidth = clampToInt(natural + static_cast<long long>(m_spacing) * (static_cast<long long>(m_columns.size()) + 1));
}

// Narrower than its natural width: text columns give back what they can, from the last
// one on, down to the widest thing in them that cannot be broken.
void HtmlTableCell::adjustMutableCol(long long width) {
    if (!(width < m_maxTotalWidth && m_maxTotalWidth <= kUnbounded - 1)) return;
    long long over = m_maxTotalWidth - width;
    for (size_t j = m_columns.size(); j-- > 0;) {
        HtmlTableColumn& column = m_columns[j];
        if (!column.text) continue;
        long long floor = 0;
        for (const std::vector<HtmlTableSlot>& row : m_grid) {
            const HtmlTableSlot& slot = row[j];
            if (slot.state != HtmlTableSlot::kUsed) continue;
            floor = std::max<long long>(floor, slot.nowrap ? slot.container->getMaxTotalWidth() : slot.container->getMinWidth());
        }
        if (floor < column.pixelWidth) {
            long long cut = std::min(over, column.pixelWidth - floor);
            column.pixelWidth = clampToInt(column.pixelWidth - cut);
            over -= cut;
        }
        if (over < 1) break;
    }
}

long long HtmlTableCell::spannedWidth(size_t j, int colspan) const {
    long long w = static_cast<long long>(colspan - 1) * m_spacing;
    for (size_t k = j; k < j + static_cast<size_t>(colspan) && k < m_columns.size(); ++k) w += m_columns[k].pixelWidth;
    return w;
}

void HtmlTableCell::doLayout(int W, bool autoBreak, unsigned int mask) {
    const auto n = static_cast<long long>(m_columns.size());
    const long long s = m_spacing;
    long long width = m_width;

    // Pixel columns take their width; free columns share what is left by their natural
    // widths (F).
    long long rest = width - (n + 1) * s;
    long long F = 0;
    for (HtmlTableColumn& column : m_columns) {
        if (isFixedPixels(column)) {
            column.pixelWidth = std::max(column.width, column.minWidth);
            rest -= column.pixelWidth;
        }
        if (isFree(column)) F += column.maxWidth;
    }
    // A table without width is as wide as its content needs, but no wider than offered.
    if (m_widthValue == 0) {
        long long P = 0;
        for (const HtmlTableColumn& column : m_columns)
            if (isPercent(column)) P += column.width;
        long long e = P < 100 ? (width - rest + F) * 100 / (100 - P) : W;
        long long newWidth = std::min(e, static_cast<long long>(W) - (n + 1) * s);
        rest += newWidth - width;
        width = newWidth;
    }

    // What each column leaves for those after it: the minimum widths of the free columns
    // and of the percent columns to its right, summed once.
    std::vector<long long> freeAfter(m_columns.size() + 1, 0), percentAfter(m_columns.size() + 1, 0);
    for (size_t j = m_columns.size(); j-- > 0;) {
        const HtmlTableColumn& column = m_columns[j];
        freeAfter[j] = freeAfter[j + 1] + (isFree(column) ? column.minWidth : 0);
        percentAfter[j] = percentAfter[j + 1] + (isPercent(column) ? column.minWidth : 0);
    }

    long long avail = rest;
    for (size_t j = 0; j < m_columns.size(); ++j) {
        HtmlTableColumn& column = m_columns[j];
        if (!isPercent(column)) continue;
        long long pw = rest * std::min(column.width, 100) / 100;
        long long reserve = freeAfter[0] + percentAfter[j + 1];
        pw = std::max<long long>(std::min(pw, avail - reserve), column.minWidth);
        column.pixelWidth = clampToInt(pw);
        avail -= column.pixelWidth;
    }

    long long count = 0;
    for (const HtmlTableColumn& column : m_columns)
        if (isFree(column)) ++count;
    avail = std::max(avail, 0LL);
    for (size_t j = 0; j < m_columns.size(); ++j) {
        HtmlTableColumn& column = m_columns[j];
        if (!isFree(column)) continue;
        long long pw = F != 0 ? truncToInt(double(float(avail) * (float(column.maxWidth) / float(F))) + 0.5)
                              : avail / count;
        long long reserve = freeAfter[j + 1];
        pw = std::max<long long>(std::min(pw, avail - reserve), column.minWidth);
        if (F != 0) {
            double share = double(float(static_cast<double>(avail) * column.maxWidth) / float(F)) + 0.5;
            if (static_cast<double>(pw) > share)
                F += truncToInt(static_cast<double>(pw) - share) - static_cast<long long>(column.maxWidth);
            else
                F -= column.maxWidth;
        }
        column.pixelWidth = clampToInt(pw);
        avail -= column.pixelWidth;
    }

    m_width = clampToInt(width);
    adjustMutableCol(width);
    updateMaxTotalWidth();

    long long x = s;
    for (HtmlTableColumn& column : m_columns) {
        column.left = clampToInt(x);
        x += column.pixelWidth + s;
    }
    if (!m_columns.empty() && x < width)
        m_columns.back().pixelWidth = clampToInt(m_columns.back().pixelWidth + (width - x));

    // Rows: each td is laid out once to find the row heights, then again at its row's
    // height and placed.
    size_t rows = m_grid.size();
    std::vector<long long> top(rows + 1, -1);
    top[0] = s;
    for (size_t i = 0; i < rows; ++i) {
        if (i > 0 && top[i] == -1) top[i] = top[i - 1];
        for (size_t j = 0; j < m_columns.size(); ++j) {
            const HtmlTableSlot& slot = m_grid[i][j];
            if (slot.state != HtmlTableSlot::kUsed) continue;
            HtmlContainerCell* c = slot.container;
            c->setMinHeight(slot.minHeight);
            c->setMinHeightAlign(slot.valign);
            c->invalid();
            c->layout(clampToInt(spannedWidth(j, slot.colspan)), autoBreak, mask);
            size_t end = std::min(rows, i + static_cast<size_t>(slot.rowspan));
            top[end] = std::max(top[end], top[i] + c->getHeight() + slot.rowspan * s);
        }
    }
    for (size_t i = 1; i <= rows; ++i)
        if (top[i] == -1) top[i] = top[i - 1];
    for (size_t i = 0; i < rows; ++i) {
        for (size_t j = 0; j < m_columns.size(); ++j) {
            const HtmlTableSlot& slot = m_grid[i][j];
            if (slot.state != HtmlTableSlot::kUsed) continue;
            HtmlContainerCell* c = slot.container;
            size_t end = std::min(rows, i + static_cast<size_t>(slot.rowspan));
            c->setMinHeightAlign(slot.valign);
            c->setMinHeight(clampToInt(top[end] - top[i] - s));
            c->invalid();
            c->layout(clampToInt(spannedWidth(j, slot.colspan)), autoBreak, mask);
            c->setPosition(m_columns[j].left, clampToInt(top[i]));
        }
    }

    m_height = clampToInt(top[rows]);
    if (!m_columns.empty())
        m_width = clampToInt(std::max<long long>(width, static_cast<long long>(m_columns.back().left) +
                                                            m_columns.back().pixelWidth + s));
}
