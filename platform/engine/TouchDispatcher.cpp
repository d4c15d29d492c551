/*
 * Every phase goes through touches, which offers each touch to the scene walk first, then to the
 * targeted handlers outside the scene, and last to the standard ones. A working set of remaining
 * touches passes through these stages and loses each touch that a swallowing handler takes.
 * Handlers record the touches they claimed, and that decides who gets later phases one by one and
 * who is told of a cancel. While m_lockDepth is above zero, adds are queued and removals only
 * marked; the outermost call applies both as it finishes.
 */
#include "platform/engine/TouchDispatcher.h"

#include <algorithm>

#include "platform/engine/Node.h"

namespace engine {

namespace {
void retainDelegate(TouchDelegate* d) {
    // A delegate that is not a Ref is not kept alive by its registration, so it must be removed
    // before it is destroyed.
    if (Ref* r = dynamic_cast<Ref*>(d)) r->retain();
}
void releaseDelegate(TouchDelegate* d) {
    if (Ref* r = dynamic_cast<Ref*>(d)) r->release();
}
}  // namespace

TouchDispatcher::~TouchDispatcher() {
    for (Handler* h : m_handlers) {
        releaseDelegate(h->delegate);
        delete h;
    }
    for (Handler& h : m_pendingAdd) releaseDelegate(h.delegate);
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches) {
    add(Handler{delegate, priority, true, swallowsTouches, TouchSet(), TouchSet(), false});
}

void TouchDispatcher::addStandardDelegate(TouchDelegate* delegate, int priority) {
    add(Handler{delegate, priority, false, false, TouchSet(), TouchSet(), false});
}

void TouchDispatcher::add(Handler handler) {
    if (!handler.delegate) return;
    // The queued handler already holds its reference, so the delegate survives until the dispatch
    // ends. Duplicates are sorted out in applyPending, once the marked removals are gone.
    if (m_lockDepth > 0) {
        retainDelegate(handler.delegate);
        m_pendingAdd.push_back(std::move(handler));
        return;
    }
    if (hasDelegate(handler.delegate)) return;
    retainDelegate(handler.delegate);
    insertSorted(std::move(handler));
}

void TouchDispatcher::insertSorted(Handler handler) {
    auto* h = new Handler(std::move(handler));
    // Finds the first handler the new one must precede. The strict comparison puts equals behind:
    // among targeted priorities 0, 0, 5, a new 0 lands just before the 5. A standard handler
    // passes all the targeted ones.
    auto pos = std::find_if(m_handlers.begin(), m_handlers.end(), [h](Handler* o) {
        if (h->targeted != o->targeted) return h->targeted;  // targeted before standard
        return h->priority < o->priority;
    });
    m_handlers.insert(pos, h);
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
    if (!delegate) return;
    if (m_lockDepth > 0) {
        // An add queued in this same dispatch is withdrawn too, otherwise it would bring the
        // delegate back afterwards.
        for (auto it = m_pendingAdd.begin(); it != m_pendingAdd.end();) {
            if (it->delegate != delegate) { ++it; continue; }
            releaseDelegate(it->delegate);
            it = m_pendingAdd.erase(it);
        }
        for (Handler* h : m_handlers)
            if (h->delegate == delegate) h->removed = true;
        return;
    }
    for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it) {
        if ((*it)->delegate != delegate) continue;
        Handler* h = *it;
        // Taken out of the list before the release, which may destroy the delegate and run its
        // destructor.
        m_handlers.erase(it);
        releaseDelegate(h->delegate);
        delete h;
        return;
    }
}

void TouchDispatcher::removeAllDelegates() {
    if (m_lockDepth > 0) {
        for (Handler* h : m_handlers) h->removed = true;
        for (Handler& h : m_pendingAdd) releaseDelegate(h.delegate);
        m_pendingAdd.clear();
        return;
    }
    for (Handler* h : m_handlers) {
        releaseDelegate(h->delegate);
        delete h;
    }
    m_handlers.clear();
}

void TouchDispatcher::setPriority(int priority, TouchDelegate* delegate) {
    for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it) {
        if ((*it)->delegate != delegate) continue;
        Handler h = std::move(**it);
        delete *it;
        m_handlers.erase(it);
        h.priority = priority;
        insertSorted(std::move(h));
        return;
    }
}

bool TouchDispatcher::hasDelegate(TouchDelegate* delegate) const {
    // A handler marked removed does not count, nor does an add still in the queue.
    for (Handler* h : m_handlers)
        if (h->delegate == delegate && !h->removed) return true;
    return false;
}

void TouchDispatcher::applyPending() {
    // Removals go first, so a delegate removed and added again in one dispatch gets a fresh
    // handler instead of being taken for a duplicate.
    for (auto it = m_handlers.begin(); it != m_handlers.end();) {
        if (!(*it)->removed) { ++it; continue; }
        releaseDelegate((*it)->delegate);
        delete *it;
        it = m_handlers.erase(it);
    }
    std::vector<Handler> adds;
    adds.swap(m_pendingAdd);
    // If one delegate was queued twice, the first add is inserted and the second only gives its
    // reference back.
    for (Handler& h : adds) {
        // The reference taken when the add was queued goes to the list.
        if (hasDelegate(h.delegate)) {
            releaseDelegate(h.delegate);
            continue;
        }
        insertSorted(std::move(h));
    }
}

bool TouchDispatcher::offer(Handler* h, Touch* touch, Event* event, TouchPhase phase) {
    if (h->removed) return false;
    if (phase == TouchPhase::Began) {
        if (!h->delegate->touchBegan(touch, event)) return false;
        h->claimed.add(touch);
        return true;
    }
    // A touch that this handler did not claim as it began, or that was cancelled for it since, is
    // not reported to it.
    if (!h->claimed.contains(touch)) return false;
    switch (phase) {
        case TouchPhase::Moved: h->delegate->touchMoved(touch, event); break;
        case TouchPhase::Ended: h->delegate->touchEnded(touch, event); break;
        case TouchPhase::Cancelled: h->delegate->touchCancelled(touch, event); break;
        case TouchPhase::Began: break;
    }
    return true;
}

bool TouchDispatcher::offerToNode(Node* node, TouchWalk& walk) {
    auto* delegate = dynamic_cast<TouchDelegate*>(node);
    if (!delegate || !m_dispatch) return false;
    // The map was filled before the walk, so a node registered during this dispatch is not found
    // and waits for the next one.
    auto it = m_dispatch->inScene.find(delegate);
    if (it == m_dispatch->inScene.end()) return false;
    Handler* h = it->second;
    if (h->removed) return false;
    if (!h->targeted) {
        // All-at-once delegates get their set after the walk.
        m_dispatch->reached[h].add(walk.getTouch());
        return false;
    }
    if (!offer(h, walk.getTouch(), walk.getEvent(), walk.getPhase())) return false;
    if (h->swallows) walk.m_finished = true;
    return true;
}

void TouchDispatcher::walkScene(Node* root, TouchSet& remaining, Event* event, TouchPhase phase) {
    // Climbs from each delegate that is a node to its topmost ancestor; those that end at root are
    // served by the walk and skipped by the priority loop in touches.
    for (Handler* h : m_handlers) {
        auto* node = dynamic_cast<Node*>(h->delegate);
        if (h->removed || !node) continue;
        while (node->getParent()) node = node->getParent();
        if (node == root) m_dispatch->inScene[h->delegate] = h;
    }
    // A delegate may drop the scene while handling a touch, so the root is held until the walks
    // are over.
    root->retain();
    // Iterates over a copy because the loop removes swallowed touches from remaining.
    for (Touch* touch : TouchSet(remaining)) {
        TouchWalk walk(*this, touch, event, phase);
        walk.visit(root);
        if (walk.isFinished()) remaining.remove(touch);
    }
    root->release();
}

void TouchDispatcher::serveStandard(TouchSet& remaining, Event* event, TouchPhase phase) {
    for (Handler* h : m_handlers) {
        if (h->targeted || h->removed) continue;
        const TouchSet* reached = nullptr;
        // A standard delegate in the scene is limited to the touches the walk brought to it and is
        // skipped when there were none. One outside the scene keeps reached null and can get every
        // remaining touch.
        if (m_dispatch->inScene.count(h->delegate)) {
            auto it = m_dispatch->reached.find(h);
            if (it == m_dispatch->reached.end()) continue;
            reached = &it->second;
        }
        TouchSet given;
        // A touch the walk brought here may have been swallowed later, so it must still be in
        // remaining as well.
        for (Touch* touch : remaining)
            if (!h->withdrawn.contains(touch) && (!reached || reached->contains(touch))) given.add(touch);
        if (given.empty()) continue;
        switch (phase) {
            case TouchPhase::Began:
                // Claimed before the callback, so a cancelOtherHandlers call made from inside it
                // already finds this handler as a holder.
                for (Touch* touch : given) h->claimed.add(touch);
                h->delegate->touchesBegan(&given, event);
                break;
            case TouchPhase::Moved: h->delegate->touchesMoved(&given, event); break;
            case TouchPhase::Ended: h->delegate->touchesEnded(&given, event); break;
            case TouchPhase::Cancelled: h->delegate->touchesCancelled(&given, event); break;
        }
    }
}

void TouchDispatcher::touches(TouchSet* set, Event* event, TouchPhase phase) {
    if (!m_dispatchEvents || !set) return;
    ++m_lockDepth;
    Dispatch dispatch;
    // A delegate may start another dispatch from its callback; the outer one's records are put
    // back when the inner one ends.
    Dispatch* outer = m_dispatch;
    m_dispatch = &dispatch;
    // Swallowing shrinks this copy and leaves the caller's set whole, which the clean-up below
    // needs to reach every ended touch.
    TouchSet remaining(*set);
    // The handler list does not change while locked: removals are only marked.
    if (Node* root = m_walkRoot ? m_walkRoot() : nullptr) walkScene(root, remaining, event, phase);
    for (Handler* h : m_handlers) {
        // Targeted handlers come first in the list, so the first standard one ends this stage.
        if (!h->targeted) break;
        if (dispatch.inScene.count(h->delegate)) continue;
        for (Touch* touch : TouchSet(remaining)) {
            // Checked for each touch, since the handler may have been removed while it handled the
            // previous one.
            if (h->removed) break;
            if (offer(h, touch, event, phase) && h->swallows) remaining.remove(touch);
        }
    }
    serveStandard(remaining, event, phase);
    // An ended touch is held by nobody, whether or not its end reached them.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
        for (Handler* h : m_handlers)
            for (Touch* touch : *set) {
                // Without this, a Touch object used again for a new finger would still count as
                // claimed or withdrawn.
                h->claimed.remove(touch);
                h->withdrawn.remove(touch);
            }
    m_dispatch = outer;
    if (--m_lockDepth == 0) applyPending();
}

void TouchDispatcher::cancelOtherHandlers(Touch* touch, Event* event, TouchDelegate* except) {
    if (!touch) return;
    // Callbacks below may add or remove delegates; the lock keeps those calls from changing the
    // list during the loop, even when no dispatch is running.
    ++m_lockDepth;
    for (Handler* h : m_handlers) {
        if (h->removed || h->delegate == except || !h->claimed.contains(touch)) continue;
        // Dropped before the callback, so a nested cancel of the same touch does not reach this
        // handler twice.
        h->claimed.remove(touch);
        if (h->targeted) {
            h->delegate->touchCancelled(touch, event);
            continue;
        }
        // Standard handlers are served without a look at claimed, so this mark is what hides the
        // touch from them until it ends or is cancelled.
        h->withdrawn.add(touch);
        TouchSet one;
        one.add(touch);
        h->delegate->touchesCancelled(&one, event);
    }
    if (--m_lockDepth == 0) applyPending();
}

void TouchDispatcher::touchesBegan(TouchSet* t, Event* e) { touches(t, e, TouchPhase::Began); }
void TouchDispatcher::touchesMoved(TouchSet* t, Event* e) { touches(t, e, TouchPhase::Moved); }
void TouchDispatcher::touchesEnded(TouchSet* t, Event* e) { touches(t, e, TouchPhase::Ended); }
void TouchDispatcher::touchesCancelled(TouchSet* t, Event* e) { touches(t, e, TouchPhase::Cancelled); }

}  // namespace engine
