#pragma once
// The process-wide switches of shape drawing: how far (in screen pixels) a flattened
// curve may stray from the true one, and whether fills get an anti-aliasing fringe. The
// host layer turns anti-aliasing on at start; nothing changes the curve error from 1.
// Rendering thread only, like the tessellation that reads them.

namespace swf {

// Clamped to [1e-6, 1e6].
void setCurveMaxPixelError(float error);
float getCurveMaxPixelError();
void setEdgeAntiAliasingEnabled(bool enabled);
bool isEdgeAntiAliasingEnabled();

}  // namespace swf
