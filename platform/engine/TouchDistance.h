#pragma once
// Finger travel on the screen: a distance in design points as inches of the device (the
// GL view's mean scale turns points into pixels, the screen's DPI pixels into inches).
// A touch counts as a drag once it has travelled kDragThresholdInches.

namespace engine {

constexpr float kDragThresholdInches = 7.0f / 160.0f;

float pointsToInches(float points);

}  // namespace engine
