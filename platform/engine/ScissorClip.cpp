/*
 * Works out a node's rectangle in world coordinates and narrows the GL scissor to it for the time
 * between begin() and end(). One object remembers one replaced rectangle, so its calls must be
 * paired; nested clips need an object each.
 */
#include "platform/engine/ScissorClip.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "platform/engine/Director.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Node.h"

namespace engine {

Rect worldViewRect(const Node* node, const Size& size) {
    Point origin = node->convertToWorldSpace(Point(0, 0));
    float sx = 1, sy = 1;
    // A width of 100 under scales -1 and 2 comes out as -200, reaching left from the origin.
    for (const Node* n = node; n; n = n->getParent()) {
        sx *= n->getScaleX();
        sy *= n->getScaleY();
    }
    return Rect(origin.x, origin.y, size.width * sx, size.height * sy);
}

Rect ScissorClip::normalized(const Rect& rect) {
    Rect r = rect;
    // Origin 50 with width -20 becomes origin 30 with width 20.
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

void ScissorClip::begin(const Rect& rect) {
    GLView* view = Director::getInstance()->getOpenGLView();
    m_active = view != nullptr;
    m_scissorRestored = false;
    if (!view) return;
    Rect frame = normalized(rect);
    if (!view->isScissorEnabled()) {
        glEnable(GL_SCISSOR_TEST);
        view->setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
        return;
    }
    m_scissorRestored = true;
    m_parentScissorRect = view->getScissorRect();
    const Rect& parent = m_parentScissorRect;
    // A frame spanning 10 to 60 inside a parent spanning 40 to 100 gives x 40, width 20. If the
    // two do not meet, the difference is negative and becomes 0.
    float x = std::max(frame.getMinX(), parent.getMinX());
    float y = std::max(frame.getMinY(), parent.getMinY());
    float w = std::max(0.0f, std::min(frame.getMaxX(), parent.getMaxX()) - x);
    float h = std::max(0.0f, std::min(frame.getMaxY(), parent.getMaxY()) - y);
    view->setScissorInPoints(x, y, w, h);
}

void ScissorClip::end() {
    if (!m_active) return;
    // A second end() without a new begin() does nothing.
    m_active = false;
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return;
    if (m_scissorRestored) {
        const Rect& r = m_parentScissorRect;
        view->setScissorInPoints(r.origin.x, r.origin.y, r.size.width, r.size.height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

}  // namespace engine
