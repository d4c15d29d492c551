// Moving the object that a script made follow the mouse (Character::doMouseDrag).

#include <cmath>

#include "swf/core/Character.h"

namespace swf {

namespace {

float finiteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

// With low above high the result is still one of the two bounds: clamp(5, 10, 0) gives 10 and
// clamp(20, 10, 0) gives 0.
float clamp(float value, float low, float high) {
    if (value <= low) return low;
    return value < high ? value : high;
}

}  // namespace

void Character::doMouseDrag() {
    DragState state;
    getDragState(&state);
    if (state.m_character.get_ptr() != this) return;
    m_needsAdvance = true;

    int x = 0;
    int y = 0;
    int buttons = 0;
    if (Character* root = getRootMovie()) root->getMouseState(&x, &y, &buttons);
    const Point mouse(static_cast<float>(x), static_cast<float>(y));
    Point local = mouse;
    // m02 and m12 are relative to the parent, so the mouse has to be brought into the parent's
    // space first.
    if (Character* parent = getParent()) parent->getWorldMatrix().transformByInverse(&local, mouse);

    float newX = local.m_x;
    float newY = local.m_y;
    if (!state.m_lockCenter) {
        if (!state.m_offsetTaken) {
            // An object at x 100 grabbed at 110 gets offset 10; a mouse at 130 later puts it at
            // 120. state is a local, so setDragState must store the offset for later calls.
            state.m_offsetX = local.m_x - m_matrix->m02;
            state.m_offsetY = local.m_y - m_matrix->m12;
            state.m_offsetTaken = true;
            setDragState(state);
        }
        newX = local.m_x - state.m_offsetX;
        newY = local.m_y - state.m_offsetY;
    }
    newX = finiteOrZero(newX);
    newY = finiteOrZero(newY);
    if (state.m_bounded) {
        // A non-finite bound can come out of clamp, hence the second check.
        newX = finiteOrZero(clamp(newX, state.m_xMin, state.m_xMax));
        newY = finiteOrZero(clamp(newY, state.m_yMin, state.m_yMax));
    }

    Matrix matrix = *m_matrix;
    matrix.m02 = newX;
    matrix.m12 = newY;
    setMatrix(matrix);
}

}  // namespace swf
