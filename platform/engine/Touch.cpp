/*
 * Keeps a touch's points as they arrive and converts them when asked, and keeps lists of touches
 * that own one reference to each member. A touch begins with setTouchInfo and then advances with
 * moveTo.
 */
#include "platform/engine/Touch.h"

#include <algorithm>

#include "platform/engine/Director.h"

namespace engine {

Touch* Touch::create() {
    Touch* t = new Touch;
    t->autorelease();
    return t;
}

void Touch::setTouchInfo(int id, float x, float y) {
    m_id = id;
    // With all three points equal, getDelta is zero until the first move.
    m_point = m_prevPoint = m_startPoint = Point(x, y);
}

void Touch::moveTo(float x, float y) {
    m_prevPoint = m_point;
    m_point = Point(x, y);
}

void Touch::setLocationInView(float x, float y, bool asStart) {
    m_point = Point(x, y);
    if (asStart) m_startPoint = m_point;
}

Point Touch::getLocation() const { return Director::getInstance()->convertToGL(m_point); }
Point Touch::getPreviousLocation() const { return Director::getInstance()->convertToGL(m_prevPoint); }
Point Touch::getStartLocation() const { return Director::getInstance()->convertToGL(m_startPoint); }

TouchSet::TouchSet(const TouchSet& other) : m_touches(other.m_touches) {
    for (Touch* t : m_touches) t->retain();
}

TouchSet& TouchSet::operator=(const TouchSet& other) {
    if (this == &other) return *this;
    // Retained before the old touches are released, so a touch that is in both sets is not
    // destroyed in between.
    for (Touch* t : other.m_touches) t->retain();
    for (Touch* t : m_touches) t->release();
    m_touches = other.m_touches;
    return *this;
}

TouchSet::~TouchSet() {
    for (Touch* t : m_touches) t->release();
}

void TouchSet::add(Touch* touch) {
    // Refusing duplicates keeps one entry and one reference per touch, which remove relies on when
    // it erases once and releases once.
    if (!touch || contains(touch)) return;
    touch->retain();
    m_touches.push_back(touch);
}

void TouchSet::remove(Touch* touch) {
    auto it = std::find(m_touches.begin(), m_touches.end(), touch);
    if (it == m_touches.end()) return;
    m_touches.erase(it);
    touch->release();
}

bool TouchSet::contains(Touch* touch) const {
    return std::find(m_touches.begin(), m_touches.end(), touch) != m_touches.end();
}

}  // namespace engine
