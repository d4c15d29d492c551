#pragma once
// Makes markup nodes by tag name (exact, case-sensitive). One factory per process, made
// and removed by HtmlSystem; it deletes the makers still registered when it goes.

#include <map>
#include <string>

#include "Classes/Singleton.h"
#include "ui/html/TagBase.h"

class TagFactoryProxy {
public:
    virtual ~TagFactoryProxy() = default;
    virtual TagBase* createTag() = 0;
};

template <class T>
class TTagFactory : public TagFactoryProxy {
public:
    TagBase* createTag() override { return new T; }
};

class HtmlTagFactory : public Singleton<HtmlTagFactory> {
public:
    HtmlTagFactory() = default;
    ~HtmlTagFactory();

    // A new node of the name's class, or null for a name not registered.
    TagBase* createHtmlTag(const std::string& name) const;
    bool isRegistered(const std::string& name) const { return m_proxies.count(name) != 0; }
    // Binds name to proxy (owned from now on); returns the proxy it replaced (now the
    // caller's), or null for a new name.
    TagFactoryProxy* registerCreateProxy(const std::string& name, TagFactoryProxy* proxy);
    // Removes the binding and returns its proxy (now the caller's), or null.
    TagFactoryProxy* unregisterCreateProxy(const std::string& name);
    // Deletes tag; null is ignored.
    void destroyHtmlTag(TagBase* tag) const { delete tag; }

private:
    std::map<std::string, TagFactoryProxy*> m_proxies;
};
