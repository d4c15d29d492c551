/*
 * Turns markup into a tag tree and a cell tree, then lays out, draws and queries the cells. A
 * source piece is parsed with a fresh context that points at both roots, so handlers append below
 * them. Changing the width or the mask only invalidates cells; layout has to be called afterwards
 * to place them again. The m_parsing count guards both trees: while it is above zero, calls that
 * would replace or extend the content are refused.
 */
#include "ui/html/HtmlPage.h"

#include <exception>

#include "Classes/Utf16String.h"
#include "platform/engine/Log.h"
#include "ui/html/HtmlBlockCells.h"
#include "ui/html/HtmlLayouter.h"
#include "ui/html/HtmlParseContext.h"
#include "ui/html/HtmlParser.h"
#include "ui/html/HtmlSystem.h"
#include "ui/html/HtmlTags.h"

namespace {

// Every cell in document order.
template <class Visit>
void forEachCell(HtmlCell* root, Visit visit) {
    // Walks without recursion: down to the first child, else to the next sibling, else up until a
    // parent has one. For a root holding A (with child A1) and B the order is root, A, A1, B.
    // Reaching the root again ends the walk, so siblings of the root are not visited.
    for (HtmlCell* cell = root; cell;) {
        visit(cell);
        if (HtmlCell* child = cell->getFirstChild()) {
            cell = child;
            continue;
        }
        while (cell && !cell->getNext() && cell != root) cell = cell->getParent();
        if (!cell || cell == root) break;
        cell = cell->getNext();
    }
}

void setFont(TagFont*& font, const std::string& name, const HtmlColor& color) {
    // The font object is made once and then changed in place, so pointers handed out through a
    // context's fontList stay valid and see the new name and colour.
    if (!font) font = new TagFont;
    font->fontDefinition.fontName = name;
    font->color = color;
}

}  // namespace

// m_rootCell is built from m_domRoot, which works because m_domRoot is declared first in the
// class. The error font exists from the start, but the default font stays null until
// setDefaultFont, and nothing is parsed before that.
HtmlPage::HtmlPage() : m_domRoot(new TagDiv), m_rootCell(new HtmlDivCell(static_cast<TagDiv*>(m_domRoot))) {
    setErrorInfoFont("DefaultFont", HtmlColor(255, 0, 0, 255));
}

HtmlPage::HtmlPage(TagBase*) : HtmlPage() {}

HtmlPage::~HtmlPage() {
    clear();
    delete m_defaultFont;
    delete m_errorFont;
    delete m_rootCell;
    delete m_domRoot;
}

void HtmlPage::setDefaultFont(const std::string& name, const HtmlColor& color) { setFont(m_defaultFont, name, color); }

void HtmlPage::setErrorInfoFont(const std::string& name, const HtmlColor& color) { setFont(m_errorFont, name, color); }

bool HtmlPage::refuseWhileParsing(const char* what) const {
    if (m_parsing == 0) return false;
    engine::printLog("HtmlPage: %s while the page is being parsed; refused", what);
    return true;
}

void HtmlPage::setSource(const std::string& text) {
    if (refuseWhileParsing("new source")) return;
    // The old content goes before addSourcePiece checks its needs, so without a renderer or
    // default font the page ends up empty.
    clear();
    addSourcePiece(text);
}

void HtmlPage::addSourcePiece(const std::string& text) {
    if (refuseWhileParsing("more source")) return;
    if (!m_renderer || !m_defaultFont || !HtmlSystem::getSingletonPtr()) {
        engine::printLog("HtmlPage: no renderer, default font or rich-text system; the source is not parsed");
        return;
    }
    HtmlParseContext context;
    // Each piece starts again at the roots with its own parser state, so an element left open in
    // one piece is not continued by the next.
    context.rootTag = context.currentTag = m_domRoot;
    context.rootCell = context.currentContainer = m_rootCell;
    context.fontList.push_back(m_defaultFont);
    context.renderer = m_renderer;
    context.errorFont = m_errorFont;
    context.source = text;
    // Raised while handlers run: a script that called clear on this page would otherwise delete
    // the nodes and cells the context points to.
    ++m_parsing;
    try {
        HtmlSystem::getSingleton().getHtmlParser()->parseHtmlString(&context);
    } catch (const std::exception& e) {
        // Malformed markup: the page shows only the error, in the error font.
        --m_parsing;
        // clear refuses while the count is above zero, hence the step down before it and back up
        // after it.
        clear();
        ++m_parsing;
        auto* error = new TagText(utf8_to_utf16(e.what()));
        error->setParent(m_domRoot);
        context.currentTag = error;
        context.currentContainer = m_rootCell;
        // The link's tag went with the cleared tree, so the pointer to it must not reach the
        // handler.
        context.currentLink = nullptr;
        context.fontList.push_back(m_errorFont);
        HtmlSystem::getSingleton().getHtmlLayouter()->getHandler(TagText::getClassInfoStatic())->preHandleTag(context);
    }
    --m_parsing;
}

void HtmlPage::clear() {
    if (refuseWhileParsing("clearing")) return;
    // Cells go before tags because they hold plain pointers to them.
    m_rootCell->clear();
    m_domRoot->clear();
}

void HtmlPage::setPageWidth(int width) {
    if (width == m_pageWidth) return;
    m_pageWidth = width;
    invalidAll();
}

void HtmlPage::setMask(unsigned int mask) {
    if (mask == m_mask) return;
    m_mask = mask;
    invalidAll();
}

void HtmlPage::invalidAll() {
    forEachCell(m_rootCell, [](HtmlCell* cell) { cell->invalid(); });
}

void HtmlPage::layout(bool autoBreak) { m_rootCell->layout(m_pageWidth, autoBreak, m_mask); }

void HtmlPage::draw(int clipTop, int clipBottom) {
    if (m_renderer) m_rootCell->draw(m_renderer, 0, 0, clipTop, clipBottom);
}

int HtmlPage::getWidth() const { return m_rootCell->getMaxTotalWidth(); }

int HtmlPage::getHeight() const { return m_rootCell->getHeight(); }

bool HtmlPage::getHerf(int x, int y, std::string& href, std::string& value, int& id) const {
    // On false the three outputs keep whatever the caller had in them.
    TagA* link = m_rootCell->getLink(x, y);
    if (!link) return false;
    href = link->href;
    value = link->value;
    id = link->id;
    return true;
}

void HtmlPage::getPosByHerf(const std::string& name, int& x, int& y) const {
    x = y = -1;
    if (HtmlCell* cell = m_rootCell->findCellByAnchor(name)) cell->getAbsPos(x, y);
}

void HtmlPage::notifyWorldPosition(float x, float y) {
    forEachCell(m_rootCell, [&](HtmlCell* cell) { cell->notifyWorldPosition(x, y); });
}

void HtmlPage::rebuildCellTree() {
    if (refuseWhileParsing("rebuilding") || !m_renderer || !m_defaultFont || !HtmlSystem::getSingletonPtr()) return;
    // Only the cells are thrown away; the tag tree stays and is the input for the loop below.
    m_rootCell->clear();
    HtmlLayouter* layouter = HtmlSystem::getSingleton().getHtmlLayouter();
    ++m_parsing;
    for (TagBase* child = m_domRoot->getFirstChild(); child; child = child->getNextSibling()) {
        // A new context for each top-level node, so the font stack and the current link start
        // afresh and nothing carries over from the node before.
        HtmlParseContext context;
        context.rootTag = child;
        context.rootCell = context.currentContainer = m_rootCell;
        context.fontList.push_back(m_defaultFont);
        context.renderer = m_renderer;
        context.errorFont = m_errorFont;
        layouter->buildCellTree(context);
    }
    --m_parsing;
}
