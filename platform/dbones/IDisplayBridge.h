#pragma once
// What a slot asks of the display it shows: put it in a container, move it, colour it,
// show or hide it. The display is not owned by the bridge.

#include "platform/dbones/Geometry.h"

namespace dbones {

class Object;

class IDisplayBridge {
public:
    virtual ~IDisplayBridge() = default;

    virtual Object* getDisplay() const = 0;
    // Replaces the display; a display on stage is replaced in place.
    virtual void setDisplay(Object* display) = 0;
    virtual bool getVisible() const = 0;
    virtual void setVisible(bool visible) = 0;
    // Pose in the armature's space.
    virtual void updateTransform(const Matrix& matrix, const DBTransform& transform) = 0;
    virtual void updateColor(const ColorTransform& color) = 0;
    // Into the container's display at a drawing index (-1: on top).
    virtual void addDisplay(Object* container, int index = -1) = 0;
    virtual void removeDisplay() = 0;
    virtual void setZIndex(int index) = 0;
    // Forgets the display and gives the bridge back.
    virtual void releaseObj() = 0;
};

}  // namespace dbones
