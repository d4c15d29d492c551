#pragma once
// One finger on the screen and a set of touches. Locations are kept in view coordinates
// (origin top-left, frame pixels); getLocation() and friends answer in scene coordinates
// (origin bottom-left, design units) through the director's conversion.

#include <cstddef>
#include <vector>

#include "platform/engine/Geometry.h"
#include "platform/engine/Ref.h"

namespace engine {

class Event;

// The phases of a touch, in the order they happen.
enum class TouchPhase { Began = 0, Moved = 1, Ended = 2, Cancelled = 3 };

class Touch : public Ref {
public:
    static Touch* create();  // autoreleased

    int getId() const { return m_id; }
    // First location: sets the start, previous and current location.
    void setTouchInfo(int id, float x, float y);
    // Later locations: the current one becomes the previous one.
    void moveTo(float x, float y);

    Point getLocationInView() const { return m_point; }
    Point getPreviousLocationInView() const { return m_prevPoint; }
    Point getStartLocationInView() const { return m_startPoint; }
    Point getLocation() const;
    Point getPreviousLocation() const;
    Point getStartLocation() const;
    Point getDelta() const { return getLocation() - getPreviousLocation(); }

    // Sets the location only (the previous location is left as it is); used for touches
    // injected by scripts, whose previous location stays (0, 0).
    void setLocationInView(float x, float y, bool asStart);

private:
    int m_id = 0;
    Point m_point, m_prevPoint, m_startPoint;
};

// An ordered set of touches; the set retains them.
class TouchSet {
public:
    TouchSet() = default;
    TouchSet(const TouchSet& other);
    TouchSet& operator=(const TouchSet& other);
    ~TouchSet();

    void add(Touch* touch);
    void remove(Touch* touch);
    bool contains(Touch* touch) const;
    size_t size() const { return m_touches.size(); }
    bool empty() const { return m_touches.empty(); }
    Touch* at(size_t i) const { return m_touches[i]; }
    std::vector<Touch*>::const_iterator begin() const { return m_touches.begin(); }
    std::vector<Touch*>::const_iterator end() const { return m_touches.end(); }

private:
    std::vector<Touch*> m_touches;
};

}  // namespace engine
