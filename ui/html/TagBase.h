#pragma once
// A node of the markup's document tree. A node owns its children: destroying it (or
// clear) deletes them, each with its own subtree. A node reads its attributes once, when
// the parser has attached it (notifyProperty); from then on it is plain data.

#include "Classes/XMLAttributes.h"
#include "ui/html/ClassInfo.h"

struct HtmlParseContext;

class TagBase : public OgreObject {
    HTML_DECLARE_CLASS(TagBase)

public:
    TagBase() = default;
    ~TagBase() override;
    TagBase(const TagBase&) = delete;
    TagBase& operator=(const TagBase&) = delete;

    // Reads the element's attributes; the base reads nothing.
    virtual void notifyProperty(const XMLAttributes& attributes, HtmlParseContext* context);

    // Leaves the current parent (if any), then, with p, becomes p's last child.
    void setParent(TagBase* p);
    TagBase* getParent() const { return m_parent; }
    TagBase* getNextSibling() const { return m_next; }
    TagBase* getPrevSibling() const { return m_prev; }
    TagBase* getFirstChild() const { return m_firstChild; }
    TagBase* getLastChild() const { return m_lastChild; }
    // The ends of this node's sibling list.
    TagBase* getFirstSibling() const;
    TagBase* getLastSibling() const;
    // The next node in document order, or null.
    TagBase* getNextTag() const;
    // Detaches the first child and returns it (null without children).
    TagBase* removeFirstChild();
    int getChildCount() const;
    // Deletes every child.
    void clear();

private:
    TagBase* m_next = nullptr;
    TagBase* m_prev = nullptr;
    TagBase* m_firstChild = nullptr;
    TagBase* m_lastChild = nullptr;
    TagBase* m_parent = nullptr;
};
