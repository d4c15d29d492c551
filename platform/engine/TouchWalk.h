#pragma once
// One touch's walk through the running scene, made by the touch dispatcher for every
// phase of every touch. Each node is asked its pre-touch hook before its children; when
// it answers true its children are offered the touch through its child routing (topmost
// first by default), then the node's own touch handler is. When it answers false its
// subtree is skipped: only its own handler is asked. A swallowing handler that takes the
// touch ends the walk.
//
// A child routing may give each child's subtree a filter: a node the filter refuses is
// skipped with its whole subtree (its hook is not asked, its handler not offered).

#include <functional>

#include "platform/engine/Touch.h"

namespace engine {

class Node;
class TouchDispatcher;

using TouchChildFilter = std::function<bool(Node* node)>;

class TouchWalk {
public:
    Touch* getTouch() const { return m_touch; }
    Event* getEvent() const { return m_event; }
    TouchPhase getPhase() const { return m_phase; }

    // Offers the touch to node and its subtree, under the filter in force. True when a
    // handler of the subtree took it (claimed it as it began, or was handed a later phase
    // of a touch it holds).
    bool visit(Node* node);
    // The same under filter, which replaces the one in force for the subtree.
    bool visit(Node* node, const TouchChildFilter& filter);

    // Offers the touch to parent's children, topmost first (equal z: the one added last
    // first). The children are a copy of the list taken first; a node that stopped being a
    // child meanwhile is skipped. filterFor, when given, makes the filter of each child's
    // subtree; with stopAtFirstTaker the first child that takes the touch ends the search.
    // True when a child took it.
    bool visitChildren(Node* parent, const std::function<TouchChildFilter(Node* child)>& filterFor = nullptr,
                       bool stopAtFirstTaker = false);

    // A swallowing handler took the touch: nothing more is offered it.
    bool isFinished() const { return m_finished; }

private:
    friend class TouchDispatcher;
    TouchWalk(TouchDispatcher& dispatcher, Touch* touch, Event* event, TouchPhase phase)
        : m_dispatcher(dispatcher), m_touch(touch), m_event(event), m_phase(phase) {}

    TouchDispatcher& m_dispatcher;
    Touch* m_touch;
    Event* m_event;
    TouchPhase m_phase;
    const TouchChildFilter* m_filter = nullptr;
    bool m_finished = false;
};

}  // namespace engine
