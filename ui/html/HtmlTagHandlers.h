#pragma once
// The handlers that turn markup nodes into cells while the markup is parsed: each opened
// element runs its handler's preHandleTag, each closed one its postHandleTag, and each
// text run both. Handlers hold no state; everything goes through the parse context.

#include <string>

#include "ui/html/HtmlParseContext.h"

class TagHandler {
public:
    virtual ~TagHandler() = default;
    virtual void preHandleTag(HtmlParseContext& context) { (void)context; }
    virtual void postHandleTag(HtmlParseContext& context) { (void)context; }
};

// a: the cells inside carry the link. A nested a ends the outer link too.
class HtmlTagHandlerA : public TagHandler {
public:
    void preHandleTag(HtmlParseContext& context) override;
    void postHandleTag(HtmlParseContext& context) override;
};

// br: a cell 10 high that ends the line.
class HtmlTagHandlerBr : public TagHandler {
public:
    void preHandleTag(HtmlParseContext& context) override;
};

// div: a block container, current until the div closes.
class HtmlTagHandlerDiv : public TagHandler {
public:
    void preHandleTag(HtmlParseContext& context) override;
    void postHandleTag(HtmlParseContext& context) override;
};

// filter: a container shown only when its mask meets the page's.
class HtmlTagHandlerFilter : public TagHandler {
public:
    void preHandleTag(HtmlParseContext& context) override;
    void postHandleTag(HtmlParseContext& context) override;
};

// font: the current font until it closes; an aligned font opens a full-width block.
class HtmlTagHandlerFont : public TagHandler {
public:
    void preHandleTag(HtmlParseContext& context) override;
    void postHandleTag(HtmlParseContext& context) override;
};

// img: an image cell of the picture's size, or the size the tag gives.
class HtmlTagHandlerImg : public TagHandler {
public:
    void preHandleTag(HtmlParseContext& context) override;
};

// input: the renderer's cell for it, or an error text.
class HtmlTagHandlerInput : public TagHandler {
public:
    void preHandleTag(HtmlParseContext& context) override;
};

// lua: a cell holding the scene node that the script function of the tag's handler id
// makes (see HtmlTagHandlerLuaNode.cpp).
class HtmlTagHandlerLuaNode : public TagHandler {
public:
    void preHandleTag(HtmlParseContext& context) override;
};

// table, tr and td: the table cell, its rows, and one container per td.
class HtmlTagHandlerTable : public TagHandler {
public:
    void preHandleTag(HtmlParseContext& context) override;
    void postHandleTag(HtmlParseContext& context) override;
};

// Character data: a text cell in the current font.
class HtmlTagHandlerText : public TagHandler {
public:
    void preHandleTag(HtmlParseContext& context) override;
};

// A node class without handler: an error text naming the class.
class TagDefaultHandler : public TagHandler {
public:
    void preHandleTag(HtmlParseContext& context) override;
};

// Appends a text cell in the error font, without node or link, to the current container.
void insertErrorText(HtmlParseContext& context, const std::string& message);
