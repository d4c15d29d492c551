/*
 * Keeps two process-wide values behind plain getters and setters, with the curve error clamped on
 * the way in.
 */
#include "swf/render/TessellationSettings.h"

namespace swf {

namespace {

float g_curveMaxPixelError = 1.0f;
bool g_edgeAntiAliasing = false;

}  // namespace

void setCurveMaxPixelError(float error) {
    // The negated test also catches NaN, which fails every comparison and becomes 1e-6.
    if (!(error > 1e-6f)) error = 1e-6f;
    if (error >= 1e6f) error = 1e6f;
    g_curveMaxPixelError = error;
}

float getCurveMaxPixelError() { return g_curveMaxPixelError; }

void setEdgeAntiAliasingEnabled(bool enabled) { g_edgeAntiAliasing = enabled; }

bool isEdgeAntiAliasingEnabled() { return g_edgeAntiAliasing; }

}  // namespace swf
