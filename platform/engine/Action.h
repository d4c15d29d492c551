#pragma once
// Actions change a node over time; the director's action manager steps them every frame.
// Interval actions (moves, fades, tweens) have a duration; CallFunc happens at once;
// Sequence runs actions one after the other and RepeatForever starts one again whenever
// it ends.

#include <string>
#include <vector>

#include "platform/engine/Geometry.h"
#include "platform/engine/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    virtual void startWithTarget(Node* target) { m_target = target; }
    virtual void stop() { m_target = nullptr; }
    virtual bool isDone() const = 0;
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    Node* getTarget() const { return m_target; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Node* m_target = nullptr;  // not retained: the manager retains it
    int m_tag = -1;
};

// An action with a duration; progressTo(t) gets the progress 0..1.
class ActionInterval : public Action {
public:
    float getDuration() const { return m_duration; }
    float getElapsed() const { return m_elapsed; }
    void startWithTarget(Node* target) override;
    bool isDone() const override { return m_elapsed >= m_duration; }
    void step(float dt) override;
    virtual void progressTo(float progress) = 0;

protected:
    explicit ActionInterval(float duration) : m_duration(duration > 0 ? duration : 1e-6f) {}
    float m_duration;
    float m_elapsed = 0;
    bool m_firstTick = true;
};

// Moves a node from where it is when the action starts to a position.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Point& position);  // autoreleased
    void startWithTarget(Node* target) override;
    void progressTo(float progress) override;

protected:
    MoveTo(float duration, const Point& end) : ActionInterval(duration), m_end(end) {}
    Point m_start, m_end;
};

// Moves a node by an offset.
class MoveBy : public MoveTo {
public:
    static MoveBy* create(float duration, const Point& delta);  // autoreleased
    void startWithTarget(Node* target) override;

private:
    MoveBy(float duration, const Point& delta) : MoveTo(duration, Point()), m_delta(delta) {}
    Point m_delta;
};

// Calls a member function of a target (retained while the action lives) once.
class CallFunc : public Action {
public:
    static CallFunc* create(Ref* target, SEL_CallFunc selector);  // autoreleased
    ~CallFunc() override;
    void startWithTarget(Node* target) override;
    bool isDone() const override { return m_called; }
    void step(float dt) override;

private:
    CallFunc(Ref* target, SEL_CallFunc selector);
    Ref* m_selectorTarget;
    SEL_CallFunc m_selector;
    bool m_called = false;
};

// Runs its actions (retained) one after the other on the same node. An action that is
// not an interval (CallFunc) runs in the same frame as the end of the one before it.
class Sequence : public Action {
public:
    // Null entries are left out.
    static Sequence* create(const std::vector<Action*>& actions);  // autoreleased
    static Sequence* create(Action* first, Action* second) { return create(std::vector<Action*>{first, second}); }
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return m_current >= m_actions.size(); }
    void step(float dt) override;

private:
    Sequence() = default;
    // Starts the actions from m_current on until one is an interval or the end is reached.
    void startCurrent();
    std::vector<Action*> m_actions;
    size_t m_current = 0;
};

// Starts its action (retained) again each time it ends; never done.
class RepeatForever : public Action {
public:
    static RepeatForever* create(Action* action);  // autoreleased; null for a null action
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;

private:
    explicit RepeatForever(Action* action) : m_action(action) {}
    Action* m_action;
};

// Opacity of a NodeRGBA target from 0 to 255 (FadeIn) or from 255 to 0 (FadeOut); other
// targets are left alone.
class FadeIn : public ActionInterval {
public:
    static FadeIn* create(float duration);  // autoreleased
    void progressTo(float progress) override;

private:
    explicit FadeIn(float duration) : ActionInterval(duration) {}
};

class FadeOut : public ActionInterval {
public:
    static FadeOut* create(float duration);  // autoreleased
    void progressTo(float progress) override;

private:
    explicit FadeOut(float duration) : ActionInterval(duration) {}
};

// What an ActionTween animates: a property of its own, named by key.
class ActionTweenDelegate {
public:
    virtual ~ActionTweenDelegate() = default;
    virtual void updateTweenAction(float value, const std::string& key) = 0;
};

// Hands a value going from `from` to `to` over the duration to a target that is an
// ActionTweenDelegate, with the key; other targets get nothing.
class ActionTween : public ActionInterval {
public:
    static ActionTween* create(float duration, const std::string& key, float from, float to);  // autoreleased
    void progressTo(float progress) override;
    const std::string& getKey() const { return m_key; }

private:
    ActionTween(float duration, const std::string& key, float from, float to)
        : ActionInterval(duration), m_key(key), m_from(from), m_to(to) {}
    std::string m_key;
    float m_from, m_to;
};

}  // namespace engine
