/*
 * Sizes, splits and draws the cells that have no children. A text cell takes its size from the
 * renderer in measure, and breakCell can later cut it in two; images and script nodes are given
 * their size from outside through notifyInlineSize. Drawing adds the cell's own position to the x
 * and y passed in. Text and images then go to the renderer, while a script node is itself moved
 * within the scene.
 */
#include "ui/html/HtmlLeafCells.h"

#include "platform/engine/Node.h"
#include "ui/html/HtmlContainerCell.h"
#include "ui/html/HtmlNumbers.h"
#include "ui/html/HtmlRenderInterface.h"
#include "ui/html/HtmlTags.h"
#include "ui/html/HtmlWindowRenderer.h"

HtmlCellText::HtmlCellText(TagText* tag, const Utf16String& text, TagFont* font, HtmlRenderInterface* renderer)
    : m_tag(tag), m_text(text), m_font(font), m_renderer(renderer) {}

TagBase* HtmlCellText::getTag() const { return m_tag; }

void HtmlCellText::notifyText(const Utf16String& text, int width, int height, int descent) {
    m_text = text;
    m_width = width;
    m_height = height;
    m_descent = descent;
}

void HtmlCellText::measure() {
    int width = 0, height = 0;
    if (m_renderer && m_font) m_renderer->getTextExtent(m_font->fontDefinition, m_text, width, height);
    notifyText(m_text, width, height, 0);
}

// Asks the renderer how many units fit, keeps those here and moves the others to a new cell. With
// the base getFitLenght and room for 8 units of "hello world", the cut falls back to 6: this cell
// keeps "hello " and the new one gets "world". On false the cell is unchanged.
bool HtmlCellText::breakCell(int maxWidth) {
    if (!m_renderer || !m_font || !m_parent) return false;
    int n = 0;
    m_renderer->getFitLenght(m_font->fontDefinition, m_text, maxWidth, n);
    if (n <= 0 || static_cast<size_t>(n) >= m_text.size()) return false;
    auto* rest = new HtmlCellText(m_tag, m_text.substr(static_cast<size_t>(n)), m_font, m_renderer);
    rest->setLink(m_link);
    rest->measure();
    // Has to follow measure, which has just set the new cell's descent to 0.
    rest->setDescent(m_descent);
    m_text.resize(static_cast<size_t>(n));
    int width = 0, height = 0;
    m_renderer->getTextExtent(m_font->fontDefinition, m_text, width, height);
    // Only the width is taken from the second measurement; height and descent stay as they were.
    m_width = width;
    m_parent->insertCell(rest, this);
    return true;
}

// In the font's colour, or a link's pushed or hover colour; a link with an href is
// underlined when the renderer draws underlines.
void HtmlCellText::draw(HtmlRenderInterface* renderer, int x, int y, int, int) {
    if (!m_font) return;
    HtmlColor color = m_font->color;
    // Pushed is tested first, so it wins over hover when both are set.
    if (m_link && m_link->getPushed())
        color = renderer->getHerfPushedColor();
    else if (m_link && m_link->getHover())
        color = renderer->getHerfHoverColor();
    int left = clampToInt(static_cast<long long>(x) + m_x), top = clampToInt(static_cast<long long>(y) + m_y);
    renderer->drawText(m_text, left, top, m_width, m_height, color, m_font->fontDefinition);
    if (m_link && !m_link->href.empty() && renderer->isDrawHyperlinkUnderline()) {
        int width = 0, height = 0;
        renderer->getTextExtent(m_font->fontDefinition, m_text, width, height);
        // One point below the cell: top 20 and height 16 put the line at 37.
        int lineY = clampToInt(static_cast<long long>(top) + m_height + 1);
        renderer->drawLine(left, lineY, clampToInt(static_cast<long long>(left) + width), lineY, color);
    }
}

bool HtmlBrCell::breakCell(int maxWidth) {
    m_width = maxWidth;
    return true;
}

TagBase* HtmlBrCell::getTag() const { return m_tag; }

void notifyInlineSize(HtmlCell& cell, int width, int height, VAlign valign) {
    cell.setWidth(width);
    cell.setHeight(height);
    cell.setDescent(valign == VALIGN_TOP ? height : valign == VALIGN_MIDDLE ? height / 2 : 0);
}

void HtmlImgCell::draw(HtmlRenderInterface* renderer, int x, int y, int, int) {
    renderer->drawImg(m_tag ? m_tag->src : std::string(), clampToInt(static_cast<long long>(x) + m_x),
                      clampToInt(static_cast<long long>(y) + m_y), m_width, m_height, 0, 0, 1, 1);
}

TagBase* HtmlImgCell::getTag() const { return m_tag; }

HtmlLuaNodeCell::~HtmlLuaNodeCell() {
    if (!m_node) return;
    // The node is taken out only while its parent is still the recorded owner; under another
    // parent it stays where it is. This comes before release, which may free the node.
    if (m_owner && m_node->getParent() == m_owner) m_owner->removeChild(m_node, true);
    m_node->release();
}

void HtmlLuaNodeCell::setNode(engine::Node* node, engine::Node* owner) {
    // Retained before the old node is released, so passing the node already held cannot free it in
    // between.
    if (node) node->retain();
    if (m_node) m_node->release();
    m_node = node;
    m_owner = owner;
}

// The node goes where the cell is, in the rich-text node's coordinates (y upwards).
void HtmlLuaNodeCell::draw(HtmlRenderInterface* renderer, int x, int y, int, int) {
    auto* window = dynamic_cast<HtmlWindowRenderer*>(renderer);
    if (!m_node || !window) return;
    engine::Point offset = window->getPositionOffset();
    float H = window->getNode() ? window->getNode()->getContentSize().height : 0;
    float left = static_cast<float>(truncToInt(static_cast<double>(x) + m_x + offset.x));
    // Flips y: with H 200, the cell's top at 30 and a height of 40, the lower edge lands at 130.
    float bottom = static_cast<float>(truncToInt(H - (static_cast<double>(y) + m_y + offset.y) - m_height));
    m_node->setPosition(engine::Point(left, bottom));
}

TagBase* HtmlLuaNodeCell::getTag() const { return m_tag; }

TagBase* HtmlInputCell::getTag() const { return m_tag; }
