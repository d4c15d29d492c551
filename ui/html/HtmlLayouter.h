#pragma once
// Maps markup classes to their tag handlers (exactly the class, no lookup through base
// classes; an unbound class gets the default handler) and forwards layout.

#include <map>

#include "ui/html/HtmlTagHandlers.h"

class ClassInfo;
class HtmlContainerCell;
class TagBase;

class HtmlLayouter {
public:
    HtmlLayouter();
    ~HtmlLayouter();
    HtmlLayouter(const HtmlLayouter&) = delete;
    HtmlLayouter& operator=(const HtmlLayouter&) = delete;

    TagHandler* getHandler(const ClassInfo* info) const;
    // Binds info when it is not bound yet (the handler stays the caller's).
    void addHandler(const ClassInfo* info, TagHandler* handler);
    // Unbinds info and returns its handler (the caller deletes it), or null.
    TagHandler* removeHandler(const ClassInfo* info);

    // Runs the handlers of node and its subtree, in document order.
    void handleTag(TagBase* node, HtmlParseContext& context);
    // The whole tree from the context's root tag.
    void buildCellTree(HtmlParseContext& context);
    void layout(HtmlContainerCell* container, int width, unsigned int mask, bool autoBreak);

private:
    std::map<const ClassInfo*, TagHandler*> m_handlers;
    TagDefaultHandler* m_defaultHandler;
};
