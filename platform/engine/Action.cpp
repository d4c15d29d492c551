#include "platform/engine/Action.h"

#include <algorithm>

#include "platform/engine/Node.h"

namespace engine {

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_elapsed = 0;
    m_firstTick = true;
}

void ActionInterval::step(float dt) {
    // The first frame after starting only anchors the action, so a long first frame
    // does not jump.
    if (m_firstTick) {
        m_firstTick = false;
        m_elapsed = 0;
    } else {
        m_elapsed += dt;
    }
    progressTo(std::max(0.0f, std::min(1.0f, m_elapsed / m_duration)));
}

MoveTo* MoveTo::create(float duration, const Point& position) {
    MoveTo* a = new MoveTo(duration, position);
    a->autorelease();
    return a;
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

void MoveTo::progressTo(float t) {
    if (!m_target) return;
    m_target->setPosition(Point(m_start.x + (m_end.x - m_start.x) * t, m_start.y + (m_end.y - m_start.y) * t));
}

MoveBy* MoveBy::create(float duration, const Point& delta) {
    MoveBy* a = new MoveBy(duration, delta);
    a->autorelease();
    return a;
}

void MoveBy::startWithTarget(Node* target) {
    MoveTo::startWithTarget(target);
    m_end = m_start + m_delta;
}

}  // namespace engine
