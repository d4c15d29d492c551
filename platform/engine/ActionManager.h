#pragma once
// Runs the actions of every node. Owned by the director, which steps it every frame at
// the highest priority. Targets and actions are retained while they run.

#include <cstddef>
#include <vector>

#include "platform/engine/Ref.h"

namespace engine {

class Action;
class Node;

class ActionManager : public Ref {
public:
    ~ActionManager() override;

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    size_t numberOfRunningActionsInTarget(Node* target) const;
    size_t numberOfRunningActions() const;

    void update(float dt) override;

private:
    struct Entry {
        Action* action;
        Node* target;
        bool paused;
        bool removed;
    };
    void drop(Entry& e);
    void compact();

    std::vector<Entry> m_entries;
    int m_updating = 0;
};

}  // namespace engine
