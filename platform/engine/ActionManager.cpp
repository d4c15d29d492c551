/*
 * Holds the running actions with their targets and steps those that aren't paused. A step may add
 * or remove actions, so removal marks the entry and gives up its references at once, while compact
 * erases marked entries only when no update is running. Indices therefore stay valid throughout
 * the loop in update.
 */
#include "platform/engine/ActionManager.h"

#include <algorithm>

#include "platform/engine/Action.h"
#include "platform/engine/Node.h"

namespace engine {

ActionManager::~ActionManager() {
    for (Entry& e : m_entries) drop(e);
    m_entries.clear();
}

// Marks the entry first, so a removal set off by stop or release can't release it twice. The
// target goes last because the action holds it without retaining it.
void ActionManager::drop(Entry& e) {
    if (e.removed) return;
    e.removed = true;
    e.action->stop();
    e.action->release();
    e.target->release();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    action->retain();
    target->retain();
    // Stored before starting, because a Sequence can run callbacks as it starts, and these must
    // find the entry to remove it.
    m_entries.push_back(Entry{action, target, paused, false});
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    for (Entry& e : m_entries)
        if (!e.removed && e.action == action) drop(e);
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    for (Entry& e : m_entries)
        if (!e.removed && e.target == target) drop(e);
    compact();
}

void ActionManager::removeAllActions() {
    for (Entry& e : m_entries) drop(e);
    compact();
}

void ActionManager::pauseTarget(Node* target) {
    for (Entry& e : m_entries)
        if (e.target == target) e.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    for (Entry& e : m_entries)
        if (e.target == target) e.paused = false;
}

size_t ActionManager::numberOfRunningActionsInTarget(Node* target) const {
    return std::count_if(m_entries.begin(), m_entries.end(),
                         [target](const Entry& e) { return !e.removed && e.target == target; });
}

size_t ActionManager::numberOfRunningActions() const {
    return std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.removed; });
}

void ActionManager::update(float dt) {
    // A counter, so that a nested update doesn't compact the list under the outer one.
    ++m_updating;
    // Actions added during the loop wait for the next update.
    size_t n = m_entries.size();
    for (size_t i = 0; i < n; ++i) {
        if (m_entries[i].removed || m_entries[i].paused) continue;
        Action* action = m_entries[i].action;
        // Keeps the action alive if its own step removes it.
        action->retain();
        action->step(dt);
        // The entry may have been removed by the step; look it up by index again.
        if (!m_entries[i].removed && action->isDone()) drop(m_entries[i]);
        action->release();
    }
    --m_updating;
    compact();
}

void ActionManager::compact() {
    if (m_updating > 0) return;
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.removed; }),
                    m_entries.end());
}

}  // namespace engine
