#pragma once
// One node class per markup tag, and TagText for character data. Fields start at their
// documented defaults; notifyProperty reads the element's attributes over them.

#include <string>

#include "Classes/Utf16String.h"
#include "platform/engine/FontDefinition.h"
#include "ui/html/HtmlTypes.h"
#include "ui/html/TagBase.h"

// a: a link; the cells inside it carry it.
class TagA : public TagBase {
    HTML_DECLARE_CLASS(TagA)

public:
    void notifyProperty(const XMLAttributes& attributes, HtmlParseContext* context) override;
    void setPushed(bool pushed) { setFlag(1, pushed); }
    bool getPushed() const { return (flags & 1) != 0; }
    void setHover(bool hover) { setFlag(2, hover); }
    bool getHover() const { return (flags & 2) != 0; }

    std::string href;
    std::string value;
    int id = 0;
    int flags = 0;

private:
    void setFlag(int bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }
};

// br: ends the line.
class TagBr : public TagBase {
    HTML_DECLARE_CLASS(TagBr)
};

// div: a block with its own alignment, background and size.
class TagDiv : public TagBase {
    HTML_DECLARE_CLASS(TagDiv)

public:
    void notifyProperty(const XMLAttributes& attributes, HtmlParseContext* context) override;

    HAlign align = HALIGN_LEFT;
    VAlign valign = VALIGN_BOTTOM;
    std::string background;
    int width = 0;
    int height = 0;
    int widthUnit = HTML_UNIT_PIXELS;
    bool sizeGiven = false;
};

// filter: content shown only when its mask meets the page's.
class TagFilter : public TagBase {
    HTML_DECLARE_CLASS(TagFilter)

public:
    void notifyProperty(const XMLAttributes& attributes, HtmlParseContext* context) override;

    HAlign align = HALIGN_LEFT;
    unsigned int mask = 0xFFFFFFFF;
};

// font: face, size, colour, shadow and stroke of the text inside, inherited from the
// enclosing font (see TagFont.cpp).
class TagFont : public TagBase {
    HTML_DECLARE_CLASS(TagFont)

public:
    void notifyProperty(const XMLAttributes& attributes, HtmlParseContext* context) override;

    HAlign align = HALIGN_LEFT;
    engine::FontDefinition fontDefinition;
    HtmlColor color{255, 255, 255, 255};
    int left = 0;  // spaces put in front of each text run directly inside
};

// img: a picture by package name.
class TagImg : public TagBase {
    HTML_DECLARE_CLASS(TagImg)

public:
    void notifyProperty(const XMLAttributes& attributes, HtmlParseContext* context) override;

    std::string src;
    float width = 0;
    float height = 0;
};

// input: a form control; no renderer makes cells for it, so it shows an error text.
class TagInput : public TagBase {
    HTML_DECLARE_CLASS(TagInput)

public:
    void notifyProperty(const XMLAttributes& attributes, HtmlParseContext* context) override;

    std::string name;
    std::string type;
    std::string value;
    std::string onclick;
    std::string text;
    std::string color = "FFFFFF";
    std::string txtcolor = "FFFFFF";
    std::string enter;
    std::string leave;
    bool gray = false;
    bool red = false;
    bool mask = false;
    bool clipText = true;
    bool visible = true;
    bool enabled = true;
    std::string cnt;
    int size = 20;
    float width = 0;
    float height = 0;
    int window = 0;
    std::string formName;
    bool checked = false;
    int id = 0;
    std::string tooltipText;
    std::string icon;
    bool allowsel = true;
    std::string vali = ".*";
};

// lua: a scene node made by a script function (a handler id from functionToString).
class TagLuaNode : public TagBase {
    HTML_DECLARE_CLASS(TagLuaNode)

public:
    void notifyProperty(const XMLAttributes& attributes, HtmlParseContext* context) override;

    int create = 0;
    float width = 0;
    float height = 0;
};

// table: a grid of td cells in tr rows.
class TagTable : public TagBase {
    HTML_DECLARE_CLASS(TagTable)

public:
    void notifyProperty(const XMLAttributes& attributes, HtmlParseContext* context) override;

    int width = 0;
    int height = 0;
    int widthUnit = HTML_UNIT_PIXELS;
    int border = 0;
    int cellpadding = 0;
    int cellspacing = 0;
    std::string background;
    HtmlColor bordercolor{0, 0, 0, 255};
    HtmlColor bgcolor{0, 0, 0, 0};
    HAlign align = HALIGN_LEFT;
};

class TagTr : public TagBase {
    HTML_DECLARE_CLASS(TagTr)

public:
    void notifyProperty(const XMLAttributes& attributes, HtmlParseContext* context) override;

    std::string background;
    HtmlColor bordercolor{0, 0, 0, 255};
    HtmlColor bgcolor{0, 0, 0, 0};
    HAlign align = HALIGN_LEFT;
    VAlign valign = VALIGN_MIDDLE;
};

class TagTd : public TagBase {
    HTML_DECLARE_CLASS(TagTd)

public:
    void notifyProperty(const XMLAttributes& attributes, HtmlParseContext* context) override;

    int width = 0;
    int height = 0;
    int widthUnit = HTML_UNIT_PIXELS;
    int colspan = 1;
    int rowspan = 1;
    std::string background;
    HAlign align = HALIGN_LEFT;
    VAlign valign = VALIGN_MIDDLE;
    HtmlColor bordercolor{0, 0, 0, 255};
    HtmlColor bgcolor{0, 0, 0, 0};
    bool nowrap = false;
};

// Character data.
class TagText : public TagBase {
    HTML_DECLARE_CLASS(TagText)

public:
    TagText() = default;
    explicit TagText(const Utf16String& t) : text(t) {}

    Utf16String text;
};
