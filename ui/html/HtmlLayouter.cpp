/*
 * Walks the tag tree depth first and lets each tag's handler act before and after its children,
 * with HtmlParseContext carrying the shared state between handlers. Bound handlers are not deleted
 * here; the default one is.
 */
#include "ui/html/HtmlLayouter.h"

#include "ui/html/HtmlContainerCell.h"
#include "ui/html/TagBase.h"

HtmlLayouter::HtmlLayouter() : m_defaultHandler(new TagDefaultHandler) {}

HtmlLayouter::~HtmlLayouter() { delete m_defaultHandler; }

TagHandler* HtmlLayouter::getHandler(const ClassInfo* info) const {
    auto it = m_handlers.find(info);
    return it == m_handlers.end() ? m_defaultHandler : it->second;
}

// emplace() keeps an existing entry, so a second handler for the same class is ignored until the
// first is removed.
void HtmlLayouter::addHandler(const ClassInfo* info, TagHandler* handler) { m_handlers.emplace(info, handler); }

TagHandler* HtmlLayouter::removeHandler(const ClassInfo* info) {
    auto it = m_handlers.find(info);
    if (it == m_handlers.end()) return nullptr;
    TagHandler* handler = it->second;
    m_handlers.erase(it);
    return handler;
}

void HtmlLayouter::handleTag(TagBase* node, HtmlParseContext& context) {
    TagHandler* handler = getHandler(node->getClassInfo());
    context.currentTag = node;
    handler->preHandleTag(context);
    if (context.dropCurrentTag) {  // refused: nothing inside it is built
        // Reset so the refusal does not spread to the next sibling; postHandleTag() is skipped
        // too.
        context.dropCurrentTag = false;
        return;
    }
    for (TagBase* child = node->getFirstChild(); child; child = child->getNextSibling()) handleTag(child, context);
    // Handling the children moved currentTag, so it is set back for this tag's second call.
    context.currentTag = node;
    handler->postHandleTag(context);
}

void HtmlLayouter::buildCellTree(HtmlParseContext& context) {
    context.currentTag = context.rootTag;
    if (context.rootTag) handleTag(context.rootTag, context);
}

void HtmlLayouter::layout(HtmlContainerCell* container, int width, unsigned int mask, bool autoBreak) {
    if (container) container->layout(width, autoBreak, mask);
}
