/*
 * Children form a singly linked chain that this container owns: insertion links cells in, removal
 * hands them back, and clear() and the destructor delete them. layout() sizes the children first,
 * then cuts the chain into lines with fillLine() and moves each finished line into place with
 * placeLine() or justifyLine(). Child positions are relative to the container, so drawing adds its
 * offset at each level and hit testing subtracts the child's. layout() skips its work while
 * m_layoutWidth equals the asked width; insertions, clear() and indent changes reset that through
 * invalid(). Sums are made in long long and clamped to int.
 */
#include "ui/html/HtmlContainerCell.h"

#include <algorithm>

#include "ui/html/HtmlNumbers.h"
#include "ui/html/HtmlRenderInterface.h"

HtmlContainerCell::~HtmlContainerCell() { clear(); }

// Exact: the first enabled child holding the point answers. Nearest after: enabled
// children of some size, tried when the point is above one or inside its row and left of
// its right edge; the first answer wins. Nearest before: the same children up to the first
// below or right of the point; the last answer wins.
HtmlCell* HtmlContainerCell::findCellByPos(int x, int y, unsigned int flags) {
    if (!m_enabled) return nullptr;
    HtmlCell* found = nullptr;
    for (HtmlCell* c = m_firstChild; c; c = c->getNext()) {
        if (!c->getEnable()) continue;
        // The point relative to the child, in long long because the difference of two ints can
        // overflow.
        long long cx = x - static_cast<long long>(c->getX()), cy = y - static_cast<long long>(c->getY());
        int rx = clampToInt(cx), ry = clampToInt(cy);
        if (flags & HTML_FIND_EXACT) {
            // Bounds are half open: a child at x 5 with width 10 holds x 5 to 14. The first child
            // holding the point decides, even when its own search returns null; siblings
            // overlapping it are not tried.
            if (cx >= 0 && cx < c->getWidth() && cy >= 0 && cy < c->getHeight()) return c->findCellByPos(rx, ry, flags);
            continue;
        }
        if (c->getWidth() == 0 && c->getHeight() == 0) continue;
        if (flags & HTML_FIND_NEAREST_AFTER) {
            // For a child at (5, 10) sized 20 by 8, a point at y 9 is above it whatever its x,
            // while y 10 to 17 also needs x below 25.
            bool above = cy < 0, inRow = cy >= 0 && cy < c->getHeight() && cx < c->getWidth();
            if (!above && !inRow) continue;
            if (HtmlCell* hit = c->findCellByPos(rx, ry, flags)) return hit;
        } else if (flags & HTML_FIND_NEAREST_BEFORE) {
            // The search stops here instead of skipping, so found keeps the last hit among the
            // children before this one in the chain.
            if (cy < 0 || cx < 0) break;
            if (HtmlCell* hit = c->findCellByPos(rx, ry, flags)) found = hit;
        }
    }
    return found;
}

TagA* HtmlContainerCell::getLink(int x, int y) const {
    // findCellByPos() is not const, hence the cast; this class's version changes none of its own
    // members. The hit may lie several containers deep.
    HtmlCell* cell = const_cast<HtmlContainerCell*>(this)->findCellByPos(x, y, HTML_FIND_EXACT);
    return cell ? cell->getLinkTag() : nullptr;
}

int HtmlContainerCell::getMinWidth() const {
    int widest = 0;
    // The widest child, not the sum, since children can go on separate lines. Indents are not
    // counted.
    for (HtmlCell* c = m_firstChild; c; c = c->getNext()) widest = std::max(widest, c->getMinWidth());
    return widest;
}

bool HtmlContainerCell::isTextCell() const {
    for (HtmlCell* c = m_firstChild; c; c = c->getNext())
        if (c->isTextCell()) return true;
    return false;
}

void HtmlContainerCell::setEnable(bool enabled) {
    m_enabled = enabled;
    // The state is pushed down to all children, so enabling the container also enables a child
    // that had been disabled on its own.
    for (HtmlCell* c = m_firstChild; c; c = c->getNext()) c->setEnable(enabled);
}

HtmlCell* HtmlContainerCell::findCellByAnchor(const std::string& name) {
    for (HtmlCell* c = m_firstChild; c; c = c->getNext()) {
        if (!c->getEnable()) continue;
        if (HtmlCell* found = c->findCellByAnchor(name)) return found;
    }
    return nullptr;
}

HtmlCell* HtmlContainerCell::removeFirstChild() {
    HtmlCell* child = m_firstChild;
    if (!child) return nullptr;
    m_firstChild = child->getNext();
    // With the last child gone the tail must go too, or the next insertCell() would append to a
    // cell that is no longer here.
    if (!m_firstChild) m_lastChild = nullptr;
    // The caller now owns the child. Its link is cut because insertCell() follows the chain and
    // would bring the old siblings along.
    child->setNext(nullptr);
    child->setParentLink(nullptr);
    return child;
}

// As in draw, a disabled container's cells are left alone.
void HtmlContainerCell::drawInvisible(HtmlRenderInterface* renderer, int x, int y) {
    if (!m_enabled) return;
    x = clampToInt(static_cast<long long>(x) + m_x);
    y = clampToInt(static_cast<long long>(y) + m_y);
    for (HtmlCell* c = m_firstChild; c; c = c->getNext()) c->drawInvisible(renderer, x, y);
}

void HtmlContainerCell::insertCell(HtmlCell* cell) {
    if (!cell) return;
    if (m_lastChild)
        m_lastChild->setNext(cell);
    else
        m_firstChild = cell;
    // Each chained cell gets this parent and the tail ends on the last one: inserting A, which
    // leads to B, leaves m_lastChild at B.
    for (HtmlCell* c = cell; c; c = c->getNext()) {
        c->setParentLink(this);
        m_lastChild = c;
    }
    invalid();
}

void HtmlContainerCell::insertCell(HtmlCell* cell, HtmlCell* after) {
    if (!cell) return;
    if (!after) {
        insertCell(cell);
        return;
    }
    // Saved before the next line overwrites it. With children 1, 2 and a chain A, B inserted after
    // 1, the result is 1, A, B, 2. The cell named by after must already be a child here; this is
    // not checked.
    HtmlCell* rest = after->getNext();
    after->setNext(cell);
    HtmlCell* end = cell;
    cell->setParentLink(this);
    while (end->getNext()) {
        end = end->getNext();
        end->setParentLink(this);
    }
    end->setNext(rest);
    if (m_lastChild == after) m_lastChild = end;
    invalid();
}

void HtmlContainerCell::removeCell(HtmlCell* cell) {
    HtmlCell* previous = nullptr;
    // The chain has no back links, so the walk carries the previous cell along. A cell that is not
    // a direct child changes nothing.
    for (HtmlCell* c = m_firstChild; c; previous = c, c = c->getNext()) {
        if (c != cell) continue;
        if (previous)
            previous->setNext(c->getNext());
        else
            m_firstChild = c->getNext();
        if (m_lastChild == c) m_lastChild = previous;
        c->setNext(nullptr);
        c->setParentLink(nullptr);
        return;
    }
}

// Emptied, the container's last layout no longer stands.
void HtmlContainerCell::clear() {
    while (HtmlCell* child = removeFirstChild()) delete child;
    invalid();
}

void HtmlContainerCell::setBackgroundColor(const HtmlColor& color) {
    if (color.r == 0 && color.g == 0 && color.b == 0 && color.a == 0) return;
    // One kind is active at a time, so the later of colour and image is what draw() paints; the
    // other value stays stored.
    m_backgroundKind = 1;
    m_backgroundColor = color;
}

void HtmlContainerCell::setBackgroundImage(const std::string& name) {
    if (name.empty()) return;
    m_backgroundKind = 2;
    m_backgroundImage = name;
}

void HtmlContainerCell::setAllIndent(int v, int unit) {
    // Negated in long long because the lowest int has no positive counterpart. A left or right
    // indent of 10 percent is stored as -10, which layout() reads as a share of the width.
    int indent = unit == HTML_UNIT_PERCENT ? clampToInt(-static_cast<long long>(v)) : v;
    m_indentLeft = m_indentRight = m_indentTop = m_indentBottom = indent;
    invalid();
}

void HtmlContainerCell::setBorder(const HtmlColor& color) {
    // The layout stays valid: the border is drawn within the box and takes no room from the
    // children.
    m_border = true;
    m_borderColor = color;
}

void HtmlContainerCell::setIndent(int left, int right, int top, int bottom) {
    m_indentLeft = left, m_indentRight = right, m_indentTop = top, m_indentBottom = bottom;
    invalid();
}

void HtmlContainerCell::layout(int W, bool autoBreak, unsigned int mask) {
    // Reset even when the layout is reused. placeLine() adds to the position a cell already has,
    // including disabled cells that fillLine() did not place, so a disabled container would
    // otherwise drift with each layout of its parent.
    m_x = m_y = 0;
    if (W == m_layoutWidth) return;
    m_layoutWidth = W;
    if (W <= 0) {
        m_width = 0;
        for (HtmlCell* c = m_firstChild; c; c = c->getNext()) c->layout(0, false, mask);
        return;
    }
    m_maxLineWidth = 0;
    m_maxTotalWidth = 0;

    long long width = m_widthValue;
    // Negative values count back from the full width. At W 500, -20 percent gives 80 percent, so
    // 400, while -20 pixels gives 480.
    if (m_widthUnit == HTML_UNIT_PERCENT)
        width = static_cast<long long>(W) * (m_widthValue < 0 ? width + 100 : width) / 100;
    else if (m_widthValue < 0)
        width += W;
    m_width = clampToInt(width);
    // Percent indents refer to the resolved m_width, not to W: -10 with a width of 400 gives 40.
    auto indent = [&](int v) { return v >= 0 ? v : clampToInt(static_cast<long long>(m_width) * -static_cast<long long>(v) / 100); };
    int L = indent(m_indentLeft), R = indent(m_indentRight);
    long long lineWidth = static_cast<long long>(m_width) - L - R;
    // This must come before the lines are built, because fillLine() reads the sizes it produces.
    for (HtmlCell* c = m_firstChild; c; c = c->getNext()) c->layout(clampToInt(lineWidth), autoBreak, mask);

    long long y0 = m_indentTop, naturalWidth = 0, widestLine = 0;
    for (HtmlCell* first = m_firstChild; first;) {
        long long x = 0;
        int up = 0, down = 0;
        HtmlCell* last = fillLine(first, lineWidth, autoBreak, x, up, down, naturalWidth);
        HtmlCell* next = last->getNext();
        widestLine = std::max(widestLine, x);
        down = std::max(down, 0);
        // Cell positions from fillLine() are relative to the baseline. With the line's top at 10,
        // up 12 and down 3, the baseline is at 22 and the next line starts at 25.
        int yOffset = clampToInt(y0 + up);
        // The last line is not spread: placeLine() gives it just the left indent under this
        // alignment.
        if (m_align == HALIGN_JUSTIFY && next)
            justifyLine(first, last, x, lineWidth, L, yOffset);
        else
            placeLine(first, last, x, lineWidth, L, yOffset);
        y0 = static_cast<long long>(yOffset) + down;
        first = next;
    }

    long long height = y0 + m_indentBottom;
    // With content 60 high and a minimum of 100, the children move down by 40 for bottom, 20 for
    // middle and 0 otherwise.
    if (height < m_minHeight) {
        long long extra = m_minHeight - height;
        long long shift = m_minHeightAlign == VALIGN_BOTTOM ? extra : m_minHeightAlign == VALIGN_MIDDLE ? extra / 2 : 0;
        for (HtmlCell* c = m_firstChild; c; c = c->getNext()) c->setPosition(c->getX(), clampToInt(c->getY() + shift));
        height = m_minHeight;
    }
    m_height = clampToInt(height);
    m_maxTotalWidth = clampToInt(naturalWidth + L + R);
    m_maxLineWidth = clampToInt(widestLine + L + R);
    // A line that could not be broken widens the container, so the final width may exceed the one
    // asked for.
    m_width = std::max(m_width, m_maxLineWidth);
}

// Places cells from first on at x (relative to the line) and at their baseline offset,
// breaking text that does not fit, until the line ends: at the last cell, after a cell
// that forces a break, or before a word that would pass the line's end.
HtmlCell* HtmlContainerCell::fillLine(HtmlCell* first, long long lineWidth, bool autoBreak, long long& x, int& up,
                                      int& down, long long& naturalWidth) {
    for (HtmlCell* e = first;; e = e->getNext()) {
        if (e->getEnable()) {
            long long h = e->getHeight();
            // The cell's top relative to the baseline, before descent. At height 20 and descent 4,
            // bottom alignment spans -16 to 4 (up 16, down 4) and middle spans -6 to 14 (up 6,
            // down 14).
            long long base = m_valign == VALIGN_BOTTOM ? -h : m_valign == VALIGN_MIDDLE ? -(h / 2) : 0;
            down = std::max(down, clampToInt(base + h + e->getDescent()));
            up = std::max(up, clampToInt(-(base + e->getDescent())));
            e->setPosition(clampToInt(x), clampToInt(base + e->getDescent()));
            // Breaking comes before the width is added to x, so the line advances by what the cell
            // measures afterwards.
            if (autoBreak && x + e->getWidth() > lineWidth) e->breakCell(clampToInt(lineWidth - x));
            x += e->getWidth();
            naturalWidth += e->getMaxTotalWidth();
        }
        // The word ahead: next and the cells after it up to the first that allows a break.
        // Those have no size (a cell of any size allows a break), so the word is next's
        // width; adding their zeros one by one made a run of empty cells quadratic.
        HtmlCell* next = e->getNext();
        long long word = next ? next->getWidth() : 0;
        // A next cell that is too wide is offered the room left. With lineWidth 100, x 70 and a
        // width of 50, it is asked to break at 30; on success word becomes 30, the sum is exactly
        // 100 and the cell stays on this line.
        if (autoBreak && next && x + word > lineWidth && x < lineWidth && !e->forceBreakLine()) {
            if (next->breakCell(clampToInt(lineWidth - x))) word = lineWidth - x;
        }
        // A cell that does not allow a break before it stays on the line even when it runs past
        // the end.
        if (!next || e->forceBreakLine() || (x + word > lineWidth && next->isLinebreakAllowed())) return e;
    }
}

void HtmlContainerCell::placeLine(HtmlCell* first, HtmlCell* last, long long x, long long lineWidth, int left,
                                  int yOffset) {
    long long delta = 0;
    if (m_align == HALIGN_RIGHT) delta = lineWidth - x;
    if (m_align == HALIGN_CENTER) delta = (lineWidth - x) / 2;
    // An overfull line has a negative delta; the floor of 0 keeps it starting at the left indent.
    // With 100 of room and 60 used, right alignment moves it by 40 and centre by 20, plus the
    // indent.
    delta = std::max(delta, 0LL) + left;
    for (HtmlCell* c = first;; c = c->getNext()) {
        c->setPosition(clampToInt(c->getX() + delta), clampToInt(static_cast<long long>(c->getY()) + yOffset));
        if (c == last) break;
    }
}

// The line's words spread over its width: the gap is shared out at each cell that allows
// a break after the first, so the last such cell ends at the right edge. A line with one
// such cell, or none, or no gap, stays left.
void HtmlContainerCell::justifyLine(HtmlCell* first, HtmlCell* last, long long x, long long lineWidth, int left,
                                    int yOffset) {
    // Adds to the current position and turns the baseline offset into a container one, so it must
    // run just once per cell.
    auto shift = [&](HtmlCell* c, long long dx) {
        c->setPosition(clampToInt(c->getX() + dx), clampToInt(static_cast<long long>(c->getY()) + yOffset));
    };
    long long gap = lineWidth - x;
    // Starts at -1 to count the gaps between words instead of the words: three words give 2.
    long long count = -1;
    for (HtmlCell* c = first;; c = c->getNext()) {
        if (c->getEnable() && c->isLinebreakAllowed()) ++count;
        if (c == last) break;
    }
    if (gap <= 0 || count <= 0) {
        for (HtmlCell* c = first;; c = c->getNext()) {
            if (c->getEnable()) shift(c, left);
            if (c == last) break;
        }
        return;
    }
    HtmlCell* c = first;
    for (;; c = c->getNext()) {
        if (c->getEnable()) shift(c, left);
        if (c->isLinebreakAllowed() || c == last) break;
    }
    long long k = 0;
    while (c != last) {
        c = c->getNext();
        if (c->isLinebreakAllowed() && c->getEnable()) ++k;
        // Multiplying before dividing keeps rounding from piling up: a gap of 10 over 3 places
        // gives shifts of 3, 6 and 10. A cell that allows no break moves with the word before it.
        if (c->getEnable()) shift(c, left + gap * k / count);
    }
}

void HtmlContainerCell::draw(HtmlRenderInterface* renderer, int x, int y, int clipTop, int clipBottom) {
    if (!m_enabled) return;
    x = clampToInt(static_cast<long long>(x) + m_x);
    y = clampToInt(static_cast<long long>(y) + m_y);
    if (m_backgroundKind == 1) renderer->drawRect(x, y, m_width, m_height, m_backgroundColor);
    if (m_backgroundKind == 2) renderer->drawImg(m_backgroundImage, x, y, m_width, m_height, 0, 0, 1, 1);
    if (m_border) {
        long long right = static_cast<long long>(x) + m_width, bottom = static_cast<long long>(y) + m_height;
        // The far edges lie one pixel inside the box: at x 0 and width 10 the right border is
        // drawn at 9.
        int r = clampToInt(right), r1 = clampToInt(right - 1), b1 = clampToInt(bottom - 1);
        renderer->drawLine(x, y, x, b1, m_borderColor);
        renderer->drawLine(x, y, r, y, m_borderColor);
        renderer->drawLine(r1, y, r1, b1, m_borderColor);
        renderer->drawLine(x, b1, r, b1, m_borderColor);
    }
    for (HtmlCell* c = m_firstChild; c; c = c->getNext()) {
        long long top = static_cast<long long>(y) + c->getY();
        // Clip values share y's coordinates and are passed down unchanged. A child from 50 to 70
        // is drawn at clipTop 69 but not at 70; it then still gets its position through
        // drawInvisible().
        if (clipBottom >= top && clipTop < top + c->getHeight())
            c->draw(renderer, x, y, clipTop, clipBottom);
        else
            c->drawInvisible(renderer, x, y);
    }
}
