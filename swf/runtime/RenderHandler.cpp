/*
 * Gives a renderer do-nothing versions of its optional calls, together with the shared work behind
 * them. Transforms are kept on a stack that setCamera empties, and camera values are stored for
 * later use. Drawing that bypasses a cache being recorded is reported to that cache, and
 * alignToPixel shifts shapes onto the pixel grid.
 */
#include "swf/runtime/RenderHandler.h"

#include <cmath>

#include "swf/core/Point.h"
#include "swf/render/RenderCache.h"

namespace swf {

RenderHandler::~RenderHandler() = default;

void RenderHandler::beginEffect() {}

void RenderHandler::endEffect(const Effect&, const Rect&) {}

void RenderHandler::setRenderMode(RenderMode) {}

void RenderHandler::pushTransform(const Transform& transform, Character* pusher) {
    m_transformStack.pushTransform(transform, pusher);
}

void RenderHandler::popTransform() { m_transformStack.popTransform(); }

void RenderHandler::noteDrawingOutsideCache() {
    if (m_recordingCache) m_recordingCache->noteUnrecordedDrawing();
}

void RenderHandler::setCamera(float fieldOfView, const Size& size) {
    const double angle = double(fieldOfView) * 3.14159265358979323846 * 0.5 / 180.0;
    m_cameraSize = size;
    m_fieldOfView = fieldOfView;
    m_halfAngleCosine = static_cast<float>(std::cos(angle));
    m_cameraDistance = static_cast<float>(size.m_width) / static_cast<float>(std::tan(angle));
    // Transforms pushed earlier are lost, so the camera has to be set before any push that must
    // last.
    m_transformStack.clear();
}

void RenderHandler::drawVideoBitmap(const Matrix&, BitmapInfo*, BitmapInfo*, BitmapInfo*, const Rect&, const Rect&,
                                    Color) {}

void RenderHandler::flush() {}

void RenderHandler::renderScreen(ScreenType) {}

void RenderHandler::setCursor(CursorType) {}

void RenderHandler::reset() {}

void RenderHandler::setOrientation(OrientationMode) {}

OrientationMode RenderHandler::getOrientation() { return ORIENTATION_0; }

void RenderHandler::beginDisplayCallback() {}

void RenderHandler::endDisplayCallback() {}

void RenderHandler::transformPositions(vector3df*, int, int) {}

void RenderHandler::alignToPixel(Point* corners[4]) {
    const float scale = m_alignmentScale;
    const float inverse = m_inverseAlignmentScale;
    const float left = corners[0]->m_x;
    const float right = corners[3]->m_x;
    const float a = std::floor(left * scale + 0.5f) * inverse - left;
    float d = std::floor(right * scale + 0.5f) * inverse - right;
    // The smaller of the two shifts wins and moves all four corners, so the width is kept. At
    // scale 1, left 10.3 and right 20.9 ask for -0.3 and +0.1, and everything moves by +0.1.
    if (std::fabs(a) < std::fabs(d)) d = a;
    for (int i = 0; i < 4; ++i) corners[i]->m_x += d;
}

void swapBuffers() {}

}  // namespace swf
