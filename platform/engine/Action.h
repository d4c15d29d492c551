#pragma once
// Actions change a node over time; the director's action manager steps them every frame.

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

}  // namespace engine
