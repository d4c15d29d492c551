/*
 * Changes nodes over time through a common cycle: startWithTarget arms an action, step advances
 * it, isDone tells when it has ended and stop lets go of the node. Interval actions turn elapsed
 * time into a progress that progressTo applies. Sequence and RepeatForever drive other actions
 * through the same calls, so they can be nested. A step may run a callback that stops the running
 * action and clears m_target, which is why the containers check it again afterwards.
 */
#include "platform/engine/Action.h"

#include <algorithm>

#include "platform/engine/Node.h"
#include "platform/engine/NodeRGBA.h"

namespace engine {

// Resets the clock, so the same action can run again, as RepeatForever needs.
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
    // The constructor keeps m_duration above zero, and the clamp makes a late frame end at 1: 0.6
    // seconds into 0.5 gives 1, not 1.2.
    progressTo(std::max(0.0f, std::min(1.0f, m_elapsed / m_duration)));
}

MoveTo* MoveTo::create(float duration, const Point& position) {
    MoveTo* a = new MoveTo(duration, position);
    a->autorelease();
    return a;
}

// The start position is read here and not in create, so a move inside a Sequence begins where the
// one before left the node.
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
    // Needs m_start, which the call above has just set. Each start moves on from the current
    // place: with a delta of 5, x goes from 10 to 15, and when repeated to 20.
    m_end = m_start + m_delta;
}

CallFunc::CallFunc(Ref* target, SEL_CallFunc selector) : m_selectorTarget(target), m_selector(selector) {
    if (m_selectorTarget) m_selectorTarget->retain();
}

CallFunc::~CallFunc() { safeRelease(m_selectorTarget); }

CallFunc* CallFunc::create(Ref* target, SEL_CallFunc selector) {
    auto* a = new CallFunc(target, selector);
    a->autorelease();
    return a;
}

void CallFunc::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_called = false;
}

void CallFunc::step(float) {
    if (m_called) return;
    // Set before the call, so a callback that leads back here doesn't run twice.
    m_called = true;
    if (m_selectorTarget && m_selector) (m_selectorTarget->*m_selector)();
}

Sequence* Sequence::create(const std::vector<Action*>& actions) {
    auto* s = new Sequence;
    for (Action* a : actions) {
        if (!a) continue;
        a->retain();
        s->m_actions.push_back(a);
    }
    s->autorelease();
    return s;
}

Sequence::~Sequence() {
    for (Action* a : m_actions) a->release();
}

void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_current = 0;
    startCurrent();
}

// Runs instant actions through in one go. A nested Sequence or RepeatForever is no interval
// either: it gets a step of 0 and stays current if it isn't done.
void Sequence::startCurrent() {
    while (m_target && m_current < m_actions.size()) {
        Action* a = m_actions[m_current];
        a->startWithTarget(m_target);
        if (dynamic_cast<ActionInterval*>(a)) return;
        a->step(0);
        if (!a->isDone()) return;
        a->stop();
        ++m_current;
    }
}

void Sequence::stop() {
    // After the last action m_current is past the end, and there is nothing left to stop.
    if (m_current < m_actions.size()) m_actions[m_current]->stop();
    Action::stop();
}

void Sequence::step(float dt) {
    if (!m_target || isDone()) return;
    Action* a = m_actions[m_current];
    a->step(dt);
    // The step may have stopped this sequence (a callback removing the node's actions).
    if (!m_target || !a->isDone()) return;
    a->stop();
    ++m_current;
    startCurrent();
}

RepeatForever* RepeatForever::create(Action* action) {
    // The other methods use m_action without a check, so a null action must not get in.
    if (!action) return nullptr;
    action->retain();
    auto* r = new RepeatForever(action);
    r->autorelease();
    return r;
}

RepeatForever::~RepeatForever() { m_action->release(); }

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_action->startWithTarget(target);
}

void RepeatForever::stop() {
    m_action->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!m_target) return;
    m_action->step(dt);
    // Restarts in the same step, unless that step stopped this action.
    if (m_target && m_action->isDone()) m_action->startWithTarget(m_target);
}

namespace {
void setOpacityOf(Node* target, float opacity) {
    // The cast cuts off decimals, so adding 0.5 rounds: 127.5 becomes 128. A null target fails the
    // dynamic_cast and is left alone.
    if (auto* rgba = dynamic_cast<NodeRGBA*>(target)) rgba->setOpacity(static_cast<uint8_t>(opacity + 0.5f));
}
}  // namespace

FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn(duration);
    a->autorelease();
    return a;
}

void FadeIn::progressTo(float t) { setOpacityOf(m_target, 255 * t); }

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut(duration);
    a->autorelease();
    return a;
}

void FadeOut::progressTo(float t) { setOpacityOf(m_target, 255 * (1 - t)); }

ActionTween* ActionTween::create(float duration, const std::string& key, float from, float to) {
    auto* a = new ActionTween(duration, key, from, to);
    a->autorelease();
    return a;
}

void ActionTween::progressTo(float t) {
    // The delegate is a separate base of the node's class, hence the dynamic_cast. From 10 to 30,
    // progress 0.25 hands over 15.
    if (auto* delegate = dynamic_cast<ActionTweenDelegate*>(m_target))
        delegate->updateTweenAction(m_from + (m_to - m_from) * t, m_key);
}

}  // namespace engine
