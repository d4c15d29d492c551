#pragma once
// Reads markup through the XML layer (as the content of a synthetic root element) and
// hands every registered element and every text run to the tag handlers, building the
// document tree and the cells of the parse context. Unregistered elements are skipped
// with their attributes; their text still counts.
//
// Nesting deeper than kMaxDepth elements below the page's root is not followed: deeper
// elements are skipped like unregistered ones, so markup from outside cannot exhaust the
// stack of the layout, which follows the tree.
//
// A handler may refuse the element it was given (HtmlParseContext::dropCurrentTag): the
// node and all that the element holds are dropped, so what markup the page cannot take
// costs no memory.

#include "Classes/XMLHandler.h"

struct HtmlParseContext;

class HtmlParser : public XMLHandler {
public:
    static constexpr int kMaxDepth = 64;
    // Spaces at most put in front of a text run by a font's "left".
    static constexpr int kMaxLeftSpaces = 256;

    // Parses the context's source into it. The XML layer's exception for malformed markup
    // goes to the caller. A parse may start inside another (a script function of a lua tag
    // that makes rich text); each keeps its own context.
    void parseHtmlString(HtmlParseContext* context);

    void elementStart(const std::string& name, const XMLAttributes& attributes) override;
    void elementEnd(const std::string& name) override;
    void text(const std::string& characters) override;

private:
    HtmlParseContext* m_context = nullptr;
};
