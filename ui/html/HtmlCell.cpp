#include "ui/html/HtmlCell.h"

#include "ui/html/HtmlContainerCell.h"
#include "ui/html/HtmlTags.h"

// (x, y) is relative to the cell. Exact: the cell when the point is inside. Nearest after
// also takes a point above the cell, or inside its row and left of its right edge;
// nearest before also takes a point below it, or right of and below its top-left corner.
HtmlCell* HtmlCell::findCellByPos(int x, int y, unsigned int flags) {
    if (!m_enabled) return nullptr;
    if (x >= 0 && x < m_width && y >= 0 && y < m_height) return this;
    if ((flags & HTML_FIND_NEAREST_AFTER) && (y < 0 || (y < m_height && x < m_width))) return this;
    if ((flags & HTML_FIND_NEAREST_BEFORE) && (y >= m_height || (x >= 0 && y >= 0))) return this;
    return nullptr;
}

TagA* HtmlCell::getLink(int, int) const { return m_link; }

void HtmlCell::draw(HtmlRenderInterface*, int, int, int, int) {}

void HtmlCell::layout(int, bool, unsigned int) { m_x = m_y = 0; }

bool HtmlCell::breakCell(int) { return false; }

void HtmlCell::notifyWorldPosition(float, float) {}

HtmlCell* HtmlCell::findCellByAnchor(const std::string& name) {
    return m_link && m_link->href == name ? this : nullptr;
}

void HtmlCell::getAbsPos(int& x, int& y, const HtmlCell* stop) const {
    x = y = 0;
    for (const HtmlCell* cell = this; cell && cell != stop; cell = cell->m_parent) {
        x += cell->m_x;
        y += cell->m_y;
    }
}

HtmlCell* HtmlCell::getRootCell() {
    HtmlCell* cell = this;
    while (cell->m_parent) cell = cell->m_parent;
    return cell;
}

int HtmlCell::getDepth() const {
    int depth = 0;
    for (const HtmlCell* cell = m_parent; cell; cell = cell->m_parent) ++depth;
    return depth;
}
