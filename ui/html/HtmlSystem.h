#pragma once
// The process-wide rich-text service: the parser, the layouter with the tag handlers, and
// the tag factory. The script engine creates and initialises it at start-up and
// deinitialises and deletes it at shutdown; pages find it through the singleton.

#include "Classes/Singleton.h"

class HtmlLayouter;
class HtmlParser;
class HtmlTagFactory;

class HtmlSystem : public Singleton<HtmlSystem> {
public:
    HtmlSystem() = default;
    ~HtmlSystem();

    // Creates the parser, the layouter and its handlers, and the factory with one maker
    // per tag name.
    void initialise();
    void deInitialise();

    HtmlParser* getHtmlParser() const { return m_parser; }
    HtmlLayouter* getHtmlLayouter() const { return m_layouter; }

private:
    HtmlLayouter* m_layouter = nullptr;
    HtmlParser* m_parser = nullptr;
    HtmlTagFactory* m_factory = nullptr;
};
