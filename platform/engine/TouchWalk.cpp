/*
 * Takes one touch down a node tree: visit lets a node route the touch to its children, handing
 * over the walk itself, before the dispatcher offers it to the node. All nested visits share
 * m_filter and m_finished, so a finished walk unwinds without asking further nodes.
 */
#include "platform/engine/TouchWalk.h"

#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/TouchDispatcher.h"

namespace engine {

// Handlers may remove or free nodes while the walk is in them: each node is held for its
// visit.
bool TouchWalk::visit(Node* node) {
    if (!node || m_finished) return false;
    if (m_filter && !(*m_filter)(node)) return false;
    node->retain();
    bool taken = false;
    if (node->onPreTouch(m_touch, m_event, m_phase) && !m_finished) taken = node->routeTouchToChildren(*this);
    if (!m_finished && m_dispatcher.offerToNode(node, *this)) taken = true;
    node->release();
    return taken;
}

bool TouchWalk::visit(Node* node, const TouchChildFilter& filter) {
    const TouchChildFilter* saved = m_filter;
    m_filter = &filter;
    bool taken = visit(node);
    // Puts the outer filter back, so that siblings visited later are not tested by this one.
    m_filter = saved;
    return taken;
}

bool TouchWalk::visitChildren(Node* parent, const std::function<TouchChildFilter(Node* child)>& filterFor,
                              bool stopAtFirstTaker) {
    parent->sortAllChildren();
    const std::vector<Node*>& list = parent->getChildren();
    std::vector<Node*> children(list.rbegin(), list.rend());
    // Held until the whole loop ends, because a handler may remove a child whose turn has not
    // come.
    for (Node* child : children) child->retain();
    bool taken = false;
    for (Node* child : children) {
        if (m_finished) break;
        if (child->getParent() != parent) continue;
        bool took = filterFor ? visit(child, filterFor(child)) : visit(child);
        taken = taken || took;
        if (took && stopAtFirstTaker) break;
    }
    for (Node* child : children) child->release();
    return taken;
}

}  // namespace engine
