/*
 * Builds the cell tree node by node, adding to the context's current container. Leaf steps insert
 * one cell; container steps also make theirs current, so what follows nests inside it until the
 * closing step returns to the parent. Link, font stack and current container are shared through
 * the context, so opening and closing steps must pair up in nesting order, with the same node
 * current in both.
 */
#include "ui/html/HtmlTagHandlers.h"

#include "Classes/Utf16String.h"
#include "ui/html/HtmlBlockCells.h"
#include "ui/html/HtmlLeafCells.h"
#include "ui/html/HtmlNumbers.h"
#include "ui/html/HtmlRenderInterface.h"
#include "ui/html/HtmlTableCell.h"
#include "ui/html/HtmlTags.h"

namespace {

// A container the handler opened becomes the current one; closing goes back to its
// parent.
void open(HtmlParseContext& context, HtmlContainerCell* container) {
    // Inserted while the parent is still current; after the switch the container would be inserted
    // into itself.
    context.currentContainer->insertCell(container);
    context.currentContainer = container;
}

void close(HtmlParseContext& context) {
    // The root has no parent, so a surplus close leaves it current rather than null.
    if (context.currentContainer && context.currentContainer->getParent())
        context.currentContainer = context.currentContainer->getParent();
}

template <class T>
T* current(HtmlParseContext& context) {
    // The cast is unchecked: T must be the class of the node the handler runs for.
    return static_cast<T*>(context.currentTag);
}

}  // namespace

void insertErrorText(HtmlParseContext& context, const std::string& message) {
    auto* cell = new HtmlCellText(nullptr, utf8_to_utf16(message), context.errorFont, context.renderer);
    cell->measure();
    context.currentContainer->insertCell(cell);
}

void HtmlTagHandlerA::preHandleTag(HtmlParseContext& context) { context.currentLink = current<TagA>(context); }

void HtmlTagHandlerA::postHandleTag(HtmlParseContext& context) { context.currentLink = nullptr; }

void HtmlTagHandlerBr::preHandleTag(HtmlParseContext& context) {
    auto* cell = new HtmlBrCell(current<TagBr>(context));
    cell->setHeight(10);
    context.currentContainer->insertCell(cell);
}

void HtmlTagHandlerDiv::preHandleTag(HtmlParseContext& context) {
    open(context, new HtmlDivCell(current<TagDiv>(context)));
}

void HtmlTagHandlerDiv::postHandleTag(HtmlParseContext& context) { close(context); }

void HtmlTagHandlerFilter::preHandleTag(HtmlParseContext& context) {
    open(context, new HtmlFilterCell(current<TagFilter>(context)));
}

void HtmlTagHandlerFilter::postHandleTag(HtmlParseContext& context) { close(context); }

void HtmlTagHandlerFont::preHandleTag(HtmlParseContext& context) {
    auto* font = current<TagFont>(context);
    // Pushed before the alignment test, because the closing step pops for left-aligned fonts too.
    context.fontList.push_back(font);
    if (font->align == HALIGN_LEFT) return;
    auto* block = new HtmlDivCell();
    block->setWidthValue(100, HTML_UNIT_PERCENT);
    block->setLayoutWidth(-1);
    block->setAlign(font->align);
    open(context, block);
}

void HtmlTagHandlerFont::postHandleTag(HtmlParseContext& context) {
    if (!context.fontList.empty()) context.fontList.pop_back();
    // The same test as at the opening: a left-aligned font opened no block, and closing here would
    // leave the container around it.
    if (current<TagFont>(context)->align != HALIGN_LEFT) close(context);
}

void HtmlTagHandlerImg::preHandleTag(HtmlParseContext& context) {
    auto* tag = current<TagImg>(context);
    auto* cell = new HtmlImgCell(tag);
    int width = 0, height = 0;
    if (context.renderer) context.renderer->getImageSize(tag->src, width, height);
    // Width and height are replaced separately and the ratio is not kept: a 64 by 32 picture with
    // width 100 becomes 100 by 32.
    if (tag->width != 0) width = truncToInt(tag->width);
    if (tag->height != 0) height = truncToInt(tag->height);
    cell->notifyImgInfo(width, height, VALIGN_BOTTOM);
    cell->setLink(context.currentLink);
    context.currentContainer->insertCell(cell);
}

void HtmlTagHandlerInput::preHandleTag(HtmlParseContext& context) {
    auto* tag = current<TagInput>(context);
    // No renderer and a null cell from the renderer both end in the error text.
    if (HtmlCell* cell = context.renderer ? context.renderer->createCell(tag) : nullptr) {
        context.currentContainer->insertCell(cell);
        return;
    }
    insertErrorText(context, "Not Implement input tag type:" + tag->type);
}

// The td steps run only inside a table, and a closing td returns from exactly the
// container its opening made (the container the table holds for that td).
void HtmlTagHandlerTable::preHandleTag(HtmlParseContext& context) {
    TagBase* tag = context.currentTag;
    ClassInfo* info = tag->getClassInfo();
    if (info == TagTable::getClassInfoStatic()) {
        open(context, new HtmlTableCell(static_cast<TagTable*>(tag)));
        return;
    }
    // Null also directly inside a td, whose plain container is current then, so a stray tr or td
    // there adds nothing to the grid.
    auto* table = dynamic_cast<HtmlTableCell*>(context.currentContainer);
    if (!table) return;
    if (info == TagTr::getClassInfoStatic()) {
        // A tr opens no container: the table stays current, and the next td finds it by the cast
        // above.
        if (!table->addRow(static_cast<TagTr*>(tag))) context.dropCurrentTag = true;  // no room for its row
    } else if (info == TagTd::getClassInfoStatic()) {
        auto* container = new HtmlContainerCell;
        // On success addCell sets the td as the container's tag, which the closing step compares.
        if (!table->addCell(static_cast<TagTd*>(tag), container)) {
            delete container;  // no slot left in the grid: the td and its content go
            context.dropCurrentTag = true;
            return;
        }
        // The grid slot only points at the container; this insertion makes it a child of the
        // table, which is still current.
        open(context, container);
    }
}

void HtmlTagHandlerTable::postHandleTag(HtmlParseContext& context) {
    TagBase* tag = context.currentTag;
    ClassInfo* info = tag->getClassInfo();
    if (info == TagTable::getClassInfoStatic()) {
        close(context);
    } else if (info == TagTd::getClassInfoStatic()) {
        // A td that opened nothing, such as one directly inside another td, does not match, so its
        // close leaves the outer td's container current.
        if (context.currentContainer && context.currentContainer->getTag() == tag) close(context);
    }
}

void HtmlTagHandlerText::preHandleTag(HtmlParseContext& context) {
    auto* tag = current<TagText>(context);
    // The innermost open font applies; with none open the cell is given null.
    TagFont* font = context.fontList.empty() ? nullptr : context.fontList.back();
    auto* cell = new HtmlCellText(tag, tag->text, font, context.renderer);
    cell->setLink(context.currentLink);
    cell->measure();
    context.currentContainer->insertCell(cell);
}

void TagDefaultHandler::preHandleTag(HtmlParseContext& context) {
    insertErrorText(context, std::string("Can't find tag handler for tag :") + context.currentTag->getClassInfo()->getName());
}
