#pragma once
// The cells without children: a run of text, a line break, an image, a scene node made by
// a script, and the base of form-control cells.

#include "Classes/Utf16String.h"
#include "ui/html/HtmlCell.h"
#include "ui/html/HtmlTypes.h"

namespace engine {
class Node;
}

class HtmlRenderInterface;
class TagBr;
class TagFont;
class TagImg;
class TagInput;
class TagLuaNode;
class TagText;

// Text in one font, measured by the renderer. Breaking splits off the units that do not
// fit into a new cell right after this one.
class HtmlCellText : public HtmlCell {
public:
    // tag may be null (error texts).
    HtmlCellText(TagText* tag, const Utf16String& text, TagFont* font, HtmlRenderInterface* renderer);

    int getMinWidth() const override { return 0; }
    bool isTextCell() const override { return true; }
    bool breakCell(int maxWidth) override;
    void draw(HtmlRenderInterface* renderer, int x, int y, int clipTop, int clipBottom) override;
    TagBase* getTag() const override;

    // Sets text, width, height and descent.
    void notifyText(const Utf16String& text, int width, int height, int descent);
    // Measures the text with the renderer and takes that size (descent 0).
    void measure();
    const Utf16String& getText() const { return m_text; }
    TagFont* getFont() const { return m_font; }

private:
    TagText* m_tag;
    Utf16String m_text;
    TagFont* m_font;
    HtmlRenderInterface* m_renderer;
};

class HtmlBrCell : public HtmlCell {
public:
    explicit HtmlBrCell(TagBr* tag) : m_tag(tag) {}
    bool forceBreakLine() const override { return true; }
    // Takes the rest of the line.
    bool breakCell(int maxWidth) override;
    TagBase* getTag() const override;

private:
    TagBr* m_tag;
};

// Width, height and descent of an image or script node sitting on its line with valign:
// the descent is the height for top, half of it for middle and 0 for bottom.
void notifyInlineSize(HtmlCell& cell, int width, int height, VAlign valign);

class HtmlImgCell : public HtmlCell {
public:
    explicit HtmlImgCell(TagImg* tag) : m_tag(tag) {}
    void notifyImgInfo(int width, int height, VAlign valign) { notifyInlineSize(*this, width, height, valign); }
    void draw(HtmlRenderInterface* renderer, int x, int y, int clipTop, int clipBottom) override;
    TagBase* getTag() const override;

private:
    TagImg* m_tag;
};

// Holds the scene node a script made for a lua tag (retained); drawing places it, and
// destruction takes it from the rich-text node and releases it.
class HtmlLuaNodeCell : public HtmlCell {
public:
    explicit HtmlLuaNodeCell(TagLuaNode* tag) : m_tag(tag) {}
    ~HtmlLuaNodeCell() override;
    void notifyLuaNodeInfo(int width, int height, VAlign valign) { notifyInlineSize(*this, width, height, valign); }
    // Retains node, which the handler added to owner (the rich-text node) unless it had
    // a parent already.
    void setNode(engine::Node* node, engine::Node* owner);
    engine::Node* getNode() const { return m_node; }
    void draw(HtmlRenderInterface* renderer, int x, int y, int clipTop, int clipBottom) override;
    // Out of the clip range the node is placed all the same: the engine draws it, not
    // the renderer.
    void drawInvisible(HtmlRenderInterface* renderer, int x, int y) override { draw(renderer, x, y, 0, 0); }
    TagBase* getTag() const override;

private:
    TagLuaNode* m_tag;
    engine::Node* m_node = nullptr;
    engine::Node* m_owner = nullptr;  // the parent it was added to
};

// A form control's cell, made by a renderer's createCell.
class HtmlInputCell : public HtmlCell {
public:
    explicit HtmlInputCell(TagInput* tag) : m_tag(tag) {}
    void draw(HtmlRenderInterface* renderer, int x, int y, int clipTop, int clipBottom) override = 0;
    TagBase* getTag() const override;

private:
    TagInput* m_tag;
};
