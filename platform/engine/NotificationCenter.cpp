/*
 * Keeps one flat list of native and script observers and, on a post, calls those whose name and
 * sender match. Removal marks an entry first; the list is compacted only when no post is running,
 * so the indexes a post walks by stay valid. Nothing here locks, and targets are bare pointers
 * that are not retained, so an observer has to be removed before its target goes away.
 */
#include "platform/engine/NotificationCenter.h"

#include <algorithm>

#include "platform/engine/ScriptEngine.h"

namespace engine {

namespace {
NotificationCenter* s_center = nullptr;

}  // namespace

NotificationCenter* NotificationCenter::getInstance() {
    if (!s_center) s_center = new NotificationCenter;
    return s_center;
}

void NotificationCenter::destroyInstance() {
    delete s_center;
    s_center = nullptr;
}

void NotificationCenter::addObserver(Ref* target, const std::string& name, Callback callback, Ref* sender) {
    // The sender is not part of the key: a second add for the same target and name is dropped even
    // when it gives another sender. Entries already marked removed do not count, so a callback may
    // remove and re-add its observer during a post.
    for (const Observer& o : m_observers)
        if (!o.removed && o.target == target && o.name == name) return;
    m_observers.push_back(Observer{target, name, std::move(callback), sender, 0, false});
}

void NotificationCenter::addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* sender) {
    addObserver(target, name, [target, selector](Ref* object) { (target->*selector)(object); }, sender);
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    // Only native entries match here; a script observer of the same pair stays until it is
    // unregistered or everything is removed.
    for (Observer& o : m_observers)
        if (!o.removed && o.target == target && o.name == name && o.handler == 0) o.removed = true;
    dropRemoved();
}

int NotificationCenter::removeAllObservers(Ref* target) {
    int n = 0;
    for (Observer& o : m_observers)
        if (!o.removed && o.target == target) {
            // Marked before the handler is released, so a nested call that reaches this entry
            // passes over it.
            o.removed = true;
            releaseScriptHandler(o.handler);
            ++n;
        }
    dropRemoved();
    return n;
}

void NotificationCenter::removeAll() {
    for (Observer& o : m_observers)
        if (!o.removed) {
            o.removed = true;
            releaseScriptHandler(o.handler);
        }
    dropRemoved();
}

void NotificationCenter::registerScriptObserver(Ref* target, int handler, const std::string& name) {
    for (const Observer& o : m_observers)
        if (!o.removed && o.target == target && o.name == name && o.handler != 0) return;
    // The non-zero handler is what makes this a script entry. With a null sender it hears posts of
    // the name with any object.
    m_observers.push_back(Observer{target, name, nullptr, nullptr, handler, false});
}

void NotificationCenter::unregisterScriptObserver(Ref* target, const std::string& name) {
    for (Observer& o : m_observers)
        if (!o.removed && o.target == target && o.name == name && o.handler != 0) {
            o.removed = true;
            releaseScriptHandler(o.handler);
        }
    dropRemoved();
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    ++m_posting;
    // Index loop: observers added while posting are appended and see the next post.
    size_t n = m_observers.size();
    // Nothing is erased while m_posting is above 0, so n stays within the list even if a callback
    // removes observers.
    for (size_t i = 0; i < n; ++i) {
        if (m_observers[i].removed || m_observers[i].name != name) continue;
        // An observer without a sender accepts any object, null included.
        if (m_observers[i].sender && m_observers[i].sender != object) continue;
        if (m_observers[i].handler != 0) {
            if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
                engine->executeNotification(m_observers[i].handler, name, object);
        } else {
            Callback callback = m_observers[i].callback;  // the vector may grow inside
            if (callback) callback(object);
        }
    }
    --m_posting;
    dropRemoved();
}

void NotificationCenter::dropRemoved() {
    // Posts can nest: when an inner one ends, m_posting falls from 2 to 1 and the marked entries
    // stay, because the outer loop still uses its indexes. The outermost post reaches 0 and erases
    // them, keeping the order of the rest.
    if (m_posting > 0) return;
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(), [](const Observer& o) { return o.removed; }),
                      m_observers.end());
}

size_t NotificationCenter::observerCount() const {
    return std::count_if(m_observers.begin(), m_observers.end(), [](const Observer& o) { return !o.removed; });
}

}  // namespace engine
