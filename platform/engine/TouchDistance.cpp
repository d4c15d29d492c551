/*
 * Scales a length in points by the mean of the view's two scales, or by 1 without a view, and
 * returns its magnitude.
 */
#include "platform/engine/TouchDistance.h"

#include <cmath>

#include "platform/engine/Director.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Platform.h"

namespace engine {

float pointsToInches(float points) {
    float scale = 1;
    if (GLView* view = Director::getInstance()->getOpenGLView()) scale = (view->getScaleX() + view->getScaleY()) / 2;
    return std::fabs(points * scale / static_cast<float>(Platform::dpi()));
}

}  // namespace engine
