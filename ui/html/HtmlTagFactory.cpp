/*
 * Keeps a map from tag name to maker, which creates nodes on request and owns the makers bound in
 * it.
 */
#include "ui/html/HtmlTagFactory.h"

HtmlTagFactory::~HtmlTagFactory() {
    for (auto& entry : m_proxies) delete entry.second;
}

TagBase* HtmlTagFactory::createHtmlTag(const std::string& name) const {
    auto it = m_proxies.find(name);
    return it == m_proxies.end() ? nullptr : it->second->createTag();
}

TagFactoryProxy* HtmlTagFactory::registerCreateProxy(const std::string& name, TagFactoryProxy* proxy) {
    // Indexing adds a null entry for a new name, so the value returned as replaced is null then.
    TagFactoryProxy*& slot = m_proxies[name];
    TagFactoryProxy* replaced = slot;
    slot = proxy;
    return replaced;
}

TagFactoryProxy* HtmlTagFactory::unregisterCreateProxy(const std::string& name) {
    auto it = m_proxies.find(name);
    if (it == m_proxies.end()) return nullptr;
    TagFactoryProxy* proxy = it->second;
    m_proxies.erase(it);
    return proxy;
}
