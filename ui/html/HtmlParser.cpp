/*
 * Drives the tag handlers from the XML layer's callbacks. elementStart creates a node, hangs it
 * under the current tag and calls preHandleTag; elementEnd calls postHandleTag and steps back to
 * the parent; text does both at once for a text node. Start and end must count the same elements,
 * so both ignore unregistered names. Of skippedDepth and droppedDepth at most one is above zero,
 * since neither kind of skipping can begin inside the other.
 */
#include "ui/html/HtmlParser.h"

#include <algorithm>

#include "Classes/ExpatParser.h"
#include "Classes/Utf16String.h"
#include "ui/html/HtmlLayouter.h"
#include "ui/html/HtmlParseContext.h"
#include "ui/html/HtmlSystem.h"
#include "ui/html/HtmlTagFactory.h"
#include "ui/html/HtmlTags.h"

namespace {

TagHandler* handlerOf(const TagBase* node) {
    return HtmlSystem::getSingleton().getHtmlLayouter()->getHandler(node->getClassInfo());
}

bool isBlank(unsigned short unit) { return unit == 0x20 || unit == 0x09 || unit == 0x0D || unit == 0x0A; }

// Restores the parser's context when a parse ends, however it ends.
class ContextScope {
public:
    // m_saved copies the old pointer before slot is overwritten. If a script starts parse B inside
    // parse A, m_context is B until B ends and then A again, also when B throws.
    ContextScope(HtmlParseContext*& slot, HtmlParseContext* context) : m_slot(slot), m_saved(slot) { slot = context; }
    ~ContextScope() { m_slot = m_saved; }

private:
    HtmlParseContext*& m_slot;
    HtmlParseContext* m_saved;
};

}  // namespace

void HtmlParser::parseHtmlString(HtmlParseContext* context) {
    if (!context) return;
    ContextScope scope(m_context, context);
    ExpatParser parser;
    parser.parseXMLString(*this, context->source);  // false: an element left open; what was built stays
}

void HtmlParser::elementStart(const std::string& name, const XMLAttributes& attributes) {
    HtmlParseContext* context = m_context;
    if (!context) return;
    if (context->droppedDepth > 0) {
        if (HtmlTagFactory::getSingleton().isRegistered(name)) ++context->droppedDepth;
        return;
    }
    TagBase* node = HtmlTagFactory::getSingleton().createHtmlTag(name);
    if (!node) return;
    // With 64 elements open, the next registered one only raises skippedDepth to 1, and its end
    // tag brings it back to 0. Text inside it still goes to the deepest element taken.
    if (context->skippedDepth > 0 || context->depth >= kMaxDepth) {
        delete node;
        ++context->skippedDepth;
        return;
    }
    if (!context->rootTag) context->rootTag = node;
    node->setParent(context->currentTag);
    context->currentTag = node;
    ++context->depth;
    // Attributes are set before the handler runs, so it sees a node that is complete and already
    // has its parent.
    node->notifyProperty(attributes, context);
    handlerOf(node)->preHandleTag(*context);
    if (!context->dropCurrentTag) return;
    context->dropCurrentTag = false;
    // The parent must be read before setParent(nullptr) cuts the link.
    context->currentTag = node->getParent();
    if (context->rootTag == node) context->rootTag = nullptr;
    node->setParent(nullptr);
    delete node;
    --context->depth;
    // Starts at 1 for the refused element itself, whose end tag is still to come; that tag then
    // gets no postHandleTag.
    context->droppedDepth = 1;
}

void HtmlParser::elementEnd(const std::string& name) {
    HtmlParseContext* context = m_context;
    if (!context || !context->currentTag || !HtmlTagFactory::getSingleton().isRegistered(name)) return;
    if (context->droppedDepth > 0) {
        --context->droppedDepth;
        return;
    }
    if (context->skippedDepth > 0) {
        --context->skippedDepth;
        return;
    }
    handlerOf(context->currentTag)->postHandleTag(*context);
    context->currentTag = context->currentTag->getParent();
    --context->depth;
}

void HtmlParser::text(const std::string& characters) {
    HtmlParseContext* context = m_context;
    if (!context || !context->currentTag || context->droppedDepth > 0) return;
    Utf16String units = utf8_to_utf16(characters);
    size_t begin = 0, end = units.size();
    while (begin < end && isBlank(units[begin])) ++begin;
    while (end > begin && isBlank(units[end - 1])) --end;
    if (begin == end) return;
    Utf16String text = units.substr(begin, end - begin);
    TagBase* parent = context->currentTag;
    if (parent->getClassInfo()->isClass(TagFont::getClassInfoStatic())) {
        // Added after trimming, which would strip them again. A left of 3 gives 3 spaces, -5 gives
        // none and 1000 gives 256.
        int spaces = std::clamp(static_cast<TagFont*>(parent)->left, 0, kMaxLeftSpaces);
        text.insert(0, static_cast<size_t>(spaces), 0x20);
    }
    auto* node = new TagText(text);
    node->setParent(parent);
    // The text node is current only while its handlers run, and it does not count towards depth.
    context->currentTag = node;
    TagHandler* handler = handlerOf(node);
    handler->preHandleTag(*context);
    handler->postHandleTag(*context);
    context->currentTag = parent;
}
