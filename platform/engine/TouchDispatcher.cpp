#include "platform/engine/TouchDispatcher.h"

#include <algorithm>

namespace engine {

namespace {
void retainDelegate(TouchDelegate* d) {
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
    add(Handler{delegate, priority, true, swallowsTouches, TouchSet(), false});
}

void TouchDispatcher::addStandardDelegate(TouchDelegate* delegate, int priority) {
    add(Handler{delegate, priority, false, false, TouchSet(), false});
}

void TouchDispatcher::add(Handler handler) {
    if (!handler.delegate) return;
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
    auto pos = std::find_if(m_handlers.begin(), m_handlers.end(), [h](Handler* o) {
        if (h->targeted != o->targeted) return h->targeted;  // targeted before standard
        return h->priority < o->priority;
    });
    m_handlers.insert(pos, h);
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
    if (!delegate) return;
    if (m_lockDepth > 0) {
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
    for (Handler* h : m_handlers)
        if (h->delegate == delegate && !h->removed) return true;
    return false;
}

void TouchDispatcher::applyPending() {
    for (auto it = m_handlers.begin(); it != m_handlers.end();) {
        if (!(*it)->removed) { ++it; continue; }
        releaseDelegate((*it)->delegate);
        delete *it;
        it = m_handlers.erase(it);
    }
    std::vector<Handler> adds;
    adds.swap(m_pendingAdd);
    for (Handler& h : adds) {
        // The reference taken when the add was queued goes to the list.
        if (hasDelegate(h.delegate)) {
            releaseDelegate(h.delegate);
            continue;
        }
        insertSorted(std::move(h));
    }
}

void TouchDispatcher::touches(TouchSet* set, Event* event, Phase phase) {
    if (!m_dispatchEvents || !set) return;
    ++m_lockDepth;
    TouchSet remaining(*set);
    // The handler list does not change while locked: removals are only marked.
    for (Handler* h : m_handlers) {
        if (!h->targeted) break;
        for (Touch* touch : TouchSet(remaining)) {
            if (h->removed) break;
            bool claimed = false;
            if (phase == kBegan) {
                claimed = h->delegate->touchBegan(touch, event);
                if (claimed) h->claimed.add(touch);
            } else if (h->claimed.contains(touch)) {
                claimed = true;
                if (phase == kMoved) {
                    h->delegate->touchMoved(touch, event);
                } else if (phase == kEnded) {
                    h->delegate->touchEnded(touch, event);
                    h->claimed.remove(touch);
                } else {
                    h->delegate->touchCancelled(touch, event);
                    h->claimed.remove(touch);
                }
            }
            if (claimed && h->swallows) remaining.remove(touch);
        }
    }
    if (!remaining.empty()) {
        for (Handler* h : m_handlers) {
            if (h->targeted || h->removed) continue;
            switch (phase) {
                case kBegan: h->delegate->touchesBegan(&remaining, event); break;
                case kMoved: h->delegate->touchesMoved(&remaining, event); break;
                case kEnded: h->delegate->touchesEnded(&remaining, event); break;
                case kCancelled: h->delegate->touchesCancelled(&remaining, event); break;
            }
        }
    }
    if (--m_lockDepth == 0) applyPending();
}

void TouchDispatcher::touchesBegan(TouchSet* t, Event* e) { touches(t, e, kBegan); }
void TouchDispatcher::touchesMoved(TouchSet* t, Event* e) { touches(t, e, kMoved); }
void TouchDispatcher::touchesEnded(TouchSet* t, Event* e) { touches(t, e, kEnded); }
void TouchDispatcher::touchesCancelled(TouchSet* t, Event* e) { touches(t, e, kCancelled); }

}  // namespace engine
