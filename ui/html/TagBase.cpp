/*
 * Keeps markup nodes in a tree through parent, first and last child and sibling pointers.
 * setParent appends a node and removeFirstChild takes one out, each mending all affected links. A
 * parent owns its children: the destructor runs clear, which deletes them and, through their
 * destructors, the whole subtree.
 */
#include "ui/html/TagBase.h"

TagBase::~TagBase() { clear(); }

void TagBase::notifyProperty(const XMLAttributes&, HtmlParseContext*) {}

// Unlinks before it reads the new parent's last child, so passing the present parent moves the
// node to the end. Null only detaches it, and the caller then owns it.
void TagBase::setParent(TagBase* p) {
    if (m_parent) {
        if (m_prev) m_prev->m_next = m_next;
        if (m_next) m_next->m_prev = m_prev;
        if (m_parent->m_firstChild == this) m_parent->m_firstChild = m_next;
        if (m_parent->m_lastChild == this) m_parent->m_lastChild = m_prev;
        m_prev = nullptr;
    }
    m_next = nullptr;
    m_parent = p;
    if (!p) return;
    m_prev = p->m_lastChild;
    if (m_prev) m_prev->m_next = this;
    p->m_lastChild = this;
    if (!p->m_firstChild) p->m_firstChild = this;
}

TagBase* TagBase::getFirstSibling() const {
    if (m_parent) return m_parent->m_firstChild;
    const TagBase* node = this;
    while (node->m_prev) node = node->m_prev;
    return const_cast<TagBase*>(node);
}

TagBase* TagBase::getLastSibling() const {
    if (m_parent) return m_parent->m_lastChild;
    const TagBase* node = this;
    while (node->m_next) node = node->m_next;
    return const_cast<TagBase*>(node);
}

// Document order: first child, else the next sibling of the node or its nearest ancestor having
// one. The climb may leave the subtree where a walk began.
TagBase* TagBase::getNextTag() const {
    if (m_firstChild) return m_firstChild;
    for (const TagBase* node = this; node; node = node->m_parent)
        if (node->m_next) return node->m_next;
    return nullptr;
}

// The child comes back fully unlinked and belongs to the caller.
TagBase* TagBase::removeFirstChild() {
    TagBase* child = m_firstChild;
    if (!child) return nullptr;
    m_firstChild = child->m_next;
    if (m_firstChild) m_firstChild->m_prev = nullptr;
    if (m_lastChild == child) m_lastChild = nullptr;
    child->m_next = child->m_prev = nullptr;
    child->m_parent = nullptr;
    return child;
}

int TagBase::getChildCount() const {
    int count = 0;
    for (const TagBase* child = m_firstChild; child; child = child->m_next) ++count;
    return count;
}

// Each child is detached before its deletion, so the list stays valid throughout.
void TagBase::clear() {
    while (TagBase* child = removeFirstChild()) delete child;
}
