#pragma once
// The build state of one parse (or one cell-tree rebuild): where new nodes and cells go,
// the current link, and the stack of fonts. The page fills it in; it owns none of what it
// points to.

#include <list>
#include <string>

class HtmlContainerCell;
class HtmlRenderInterface;
class TagA;
class TagBase;
class TagFont;

struct HtmlParseContext {
    std::string source;
    TagBase* rootTag = nullptr;
    TagBase* currentTag = nullptr;
    HtmlContainerCell* rootCell = nullptr;
    HtmlContainerCell* currentContainer = nullptr;
    TagA* currentLink = nullptr;
    HtmlRenderInterface* renderer = nullptr;
    // First: the page's default font; last: the current font.
    std::list<TagFont*> fontList;
    TagFont* errorFont = nullptr;
    // Elements open below the page's root, and elements skipped below the deepest one
    // taken (see HtmlParser).
    int depth = 0;
    int skippedDepth = 0;
    // Set by a handler's preHandleTag to refuse the node (a td its table has no slot
    // for): the node goes, and everything inside it, text too, is dropped unread;
    // droppedDepth counts the elements open inside it.
    bool dropCurrentTag = false;
    int droppedDepth = 0;
};
