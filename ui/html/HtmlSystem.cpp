/*
 * Builds and tears down the parser, the layouter with its handlers, and the tag factory with its
 * creators. Handlers are bound by class and creators by tag name, so a new element needs an entry
 * in both. m_parser doubles as the mark that the system is up: initialise does nothing when it is
 * set, and deInitialise does nothing when it is null.
 */
#include "ui/html/HtmlSystem.h"

#include <set>

#include "ui/html/HtmlLayouter.h"
#include "ui/html/HtmlParser.h"
#include "ui/html/HtmlTagFactory.h"
#include "ui/html/HtmlTags.h"

namespace {

// The classes bound to handlers, in binding order (tr and td share the table's handler).
ClassInfo* const* boundClasses(size_t* count) {
    // The order matters: initialise pairs entry i with handlers[i], so index 7 joins TagDiv with
    // HtmlTagHandlerDiv. A class added here needs a handler at the same index, or the binding loop
    // reads past the end of that array.
    static ClassInfo* const classes[] = {
        TagA::getClassInfoStatic(),     TagFont::getClassInfoStatic(),   TagImg::getClassInfoStatic(),
        TagTable::getClassInfoStatic(), TagTr::getClassInfoStatic(),     TagTd::getClassInfoStatic(),
        TagText::getClassInfoStatic(),  TagDiv::getClassInfoStatic(),    TagFilter::getClassInfoStatic(),
        TagBr::getClassInfoStatic(),    TagInput::getClassInfoStatic(),  TagLuaNode::getClassInfoStatic(),
    };
    *count = sizeof classes / sizeof classes[0];
    return classes;
}

// Must name each tag that initialise registers, because deInitialise finds the creators to delete
// through this list.
const char* const kTagNames[] = {"a", "br", "div", "filter", "font", "img", "input", "table", "tr", "td", "lua"};

}  // namespace

HtmlSystem::~HtmlSystem() { deInitialise(); }

void HtmlSystem::initialise() {
    if (m_parser) return;
    m_parser = new HtmlParser;
    m_layouter = new HtmlLayouter;
    // One object serves table, tr and td, filling indexes 3 to 5 of the array below.
    auto* table = new HtmlTagHandlerTable;
    TagHandler* handlers[] = {new HtmlTagHandlerA,    new HtmlTagHandlerFont,   new HtmlTagHandlerImg, table,
                              table,                  table,                    new HtmlTagHandlerText,
                              new HtmlTagHandlerDiv,  new HtmlTagHandlerFilter, new HtmlTagHandlerBr,
                              new HtmlTagHandlerInput, new HtmlTagHandlerLuaNode};
    size_t count = 0;
    ClassInfo* const* classes = boundClasses(&count);
    for (size_t i = 0; i < count; ++i) m_layouter->addHandler(classes[i], handlers[i]);

    m_factory = new HtmlTagFactory;
    // There are 11 names for 12 classes: TagText has no creator here, since the parser makes text
    // nodes itself.
    m_factory->registerCreateProxy("a", new TTagFactory<TagA>);
    m_factory->registerCreateProxy("br", new TTagFactory<TagBr>);
    m_factory->registerCreateProxy("div", new TTagFactory<TagDiv>);
    m_factory->registerCreateProxy("filter", new TTagFactory<TagFilter>);
    m_factory->registerCreateProxy("font", new TTagFactory<TagFont>);
    m_factory->registerCreateProxy("img", new TTagFactory<TagImg>);
    m_factory->registerCreateProxy("input", new TTagFactory<TagInput>);
    m_factory->registerCreateProxy("table", new TTagFactory<TagTable>);
    m_factory->registerCreateProxy("tr", new TTagFactory<TagTr>);
    m_factory->registerCreateProxy("td", new TTagFactory<TagTd>);
    m_factory->registerCreateProxy("lua", new TTagFactory<TagLuaNode>);
}

void HtmlSystem::deInitialise() {
    if (!m_parser) return;
    // Each handler once, the shared table handler after its last binding.
    std::set<TagHandler*> handlers;
    size_t count = 0;
    ClassInfo* const* classes = boundClasses(&count);
    // The set keeps a handler once however often it is handed back, so the 12 bindings come down
    // to 10 objects and the table handler is not deleted twice.
    for (size_t i = 0; i < count; ++i)
        if (TagHandler* handler = m_layouter->removeHandler(classes[i])) handlers.insert(handler);
    for (TagHandler* handler : handlers) delete handler;
    // The creators are fetched through the factory, so this has to run before the factory is
    // deleted.
    for (const char* name : kTagNames) delete m_factory->unregisterCreateProxy(name);
    delete m_parser;
    // Null again, so a later initialise builds everything anew and the destructor's call after an
    // explicit deInitialise returns at once.
    m_parser = nullptr;
    delete m_layouter;
    m_layouter = nullptr;
    delete m_factory;
    m_factory = nullptr;
}
