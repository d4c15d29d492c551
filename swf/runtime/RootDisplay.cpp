// The root's half that places the movie on the screen and draws it: the display pass, the
// host's viewport, the bounds that the scale and align modes make of it, the matrix from
// screen to movie pixels and the camera's projection.

#include <algorithm>
#include <cmath>

#include "swf/core/ASObject.h"
#include "swf/core/Log.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/PlayerContext.h"
#include "swf/core/Rect.h"
#include "swf/core/Size.h"
#include "swf/core/TypeIds.h"
#include "swf/core/Vector3d.h"
#include "swf/lib/ASBitmapData.h"
#include "swf/lib/ASEvent.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/RenderHandler.h"
#include "swf/runtime/Root.h"

namespace swf {

namespace {

// A stage side from the host or a script, kept far beyond any screen and well inside what
// the sizes made from it (pixels as integers, twips) can hold.
constexpr int kMaxStageSide = 1 << 16;

// -5 becomes 0 and 70000 becomes 65536.
int stageSide(int pixels) { return std::clamp(pixels, 0, kMaxStageSide); }

}  // namespace

Rect Root::getFrameRect() const {
    if (MovieDefImpl* movie = m_movie.get_ptr()) return movie->getFrameRect();
    // Rect takes x min, x max, y min, y max, in that order.
    return Rect(0, static_cast<float>(m_movieWidth), 0, static_cast<float>(m_movieHeight));
}

void Root::setStageSize(int width, int height) {
    width = stageSide(width);
    height = stageSide(height);
    if (MovieDefImpl* movie = m_movie.get_ptr()) {
        // The left and top edges stay as the definition has them; the movie size is then read back
        // from the definition rather than taken from the arguments.
        Rect frame = movie->getFrameRect();
        frame.m_x_max = static_cast<float>(width);
        frame.m_y_max = static_cast<float>(height);
        movie->setFrameRect(frame);
        setMovieSize(static_cast<int>(movie->getWidthPixels()), static_cast<int>(movie->getHeightPixels()));
    } else {
        setMovieSize(width, height);
    }
    updateMatrices();
}

int Root::getOrientation() {
    RenderHandler* handler = getRenderHandler();
    return handler ? static_cast<int>(handler->getOrientation()) : 0;
}

void Root::getOrientedFrameSize(float* width, float* height) const {
    const Rect frame = getFrameRect();
    // Odd orientations are the quarter turns: a 550 x 400 frame then counts as 400 wide and 550
    // high.
    const bool turned = (getOrientation() & 1) != 0;
    *width = turned ? frame.height() : frame.width();
    *height = turned ? frame.width() : frame.height();
}

bool Root::isFrameEmpty() const {
    const Rect frame = getFrameRect();
    // Written so that NaN counts as empty.
    return !(frame.width() > 0) || !(frame.height() > 0);
}

// Scales the point's offset from the centre by its depth, the centre being half the right and
// bottom edges. The camera distance must have been set. At z = 0 the point stays put; with a
// distance of 1000, z = 1000 gives k = 2, so in a frame 550 wide x = 475 moves to (475 - 275) / 2
// + 275 = 375.
void Root::projectPosition(const vector3df& position, Point* out) const {
    if (!out) return;
    const Rect frame = getFrameRect();
    const float halfWidth = frame.m_x_max / 2;
    const float halfHeight = frame.m_y_max / 2;
    const float k = (m_cameraDistance + position.z) / m_cameraDistance;
    out->m_x = (position.x - halfWidth) / k + halfWidth;
    out->m_y = (position.y - halfHeight) / k + halfHeight;
}

void Root::display() {
    Character* movie = getRootMovie();
    if (!movie || !movie->isVisible()) return;
    // The first display shows frame 1.
    if (!m_firstFrameDone) advance(1.0f, false);
    // Checked before beginDisplay because setDisplayBounds computes no bounds for an empty frame,
    // and the mapping to the viewport divides by them.
    if (isFrameEmpty()) {
        if (!m_emptyFrameLogged) {
            const Rect frame = getFrameRect();
            logError("error: the movie's frame is %g x %g pixels; nothing is displayed\n", frame.width(),
                     frame.height());
            m_emptyFrameLogged = true;
        }
        return;
    }
    beginDisplay();
    // Fetched after the possible first advance, whose scripts may have changed the stage.
    ASObject* stage = getStage();
    if (stage && stage->is(AS_CHARACTER)) static_cast<Character*>(stage)->display();
    endDisplay();
}

void Root::beginDisplay() {
    // Runs before the handler gets this frame's camera, scales and context, so that whatever those
    // draws set is replaced below.
    renderPendingBitmapData();
    const Rect frame = getFrameRect();
    Point p0(frame.m_x_min, frame.m_y_min);
    Point p1(frame.m_x_max, frame.m_y_max);
    // The frame's two corners become the edges of the movie space that fills the viewport,
    // including any bars beside the frame.
    logicalToScreenInternal(p0);
    logicalToScreenInternal(p1);

    RenderHandler* handler = getRenderHandler();
    if (!handler) return;
    handler->setCamera(m_cameraFOV,
                       Size(static_cast<int>(std::trunc(frame.m_x_max)), static_cast<int>(std::trunc(frame.m_y_max))));
    handler->setPixelScale(m_pixelScale);
    // Alignment snaps to screen pixels: at a pixel scale of 2 the grid has two steps per movie
    // pixel and the inverse is 0.5.
    handler->setAlignmentScale(m_pixelScale, 1.0f / m_pixelScale);
    handler->setBlendMode(BlendMode::NORMAL);
    Player* player = getPlayer();
    handler->setContext(player ? player->getContext() : nullptr);
    handler->beginDisplay(m_background, m_viewport.x, m_viewport.y, m_viewport.width, m_viewport.height, p0.m_x,
                          p1.m_x, p0.m_y, p1.m_y);
}

void Root::renderPendingBitmapData() {
    if (m_pendingBitmapData.size() == 0) return;
    // Taken out first: the table is empty again before any drawing runs.
    array<smart_ptr<ASBitmapData>> pending;
    for (auto it = m_pendingBitmapData.begin(); it != m_pendingBitmapData.end(); ++it) pending.push_back(it->second);
    m_pendingBitmapData.clear();
    // A BitmapData queued again by one of these renders waits for the next pass; the local array
    // keeps the objects alive meanwhile.
    for (int i = 0; i < pending.size(); ++i) pending[i]->renderList();
}

void Root::endDisplay() {
    // Deferred texts draw over the stage while the handler's frame is still open. The list is
    // emptied even when there is no handler.
    flushBufferedText();
    renderVirtualKeyboard();
    RenderHandler* handler = getRenderHandler();
    if (!handler) return;
    handler->endDisplay();
    handler->setContext(nullptr);
}

void Root::deferText(Character* text) {
    if (text) m_deferredTexts.push_back(smart_ptr<Character>(text));
}

void Root::flushBufferedText() {
    if (m_deferredTexts.size() == 0) return;
    // Tells edit texts to draw now instead of queueing themselves again.
    m_textFlushing = true;
    // Read by index: the list may grow while a text draws.
    for (int i = 0; i < m_deferredTexts.size(); ++i) {
        // A reference of its own, since growth of the list during the draw may move its elements.
        smart_ptr<Character> text = m_deferredTexts[i];
        if (text) text->display();
    }
    m_textFlushing = false;
    // The loop reads the size afresh each round, so texts added meanwhile have had their turn
    // before the list is cleared.
    m_deferredTexts.resize(0);
}

// Stretches movie space so that the frame lands on the bounds when the whole viewport is filled.
// For a 200 x 200 frame, a viewport of 800 x 400 at the origin and bounds of 400 x 400 at x = 200,
// kx is 2 and ox is 200 / 2 = 100. The frame's x from 0 to 200 becomes -100 to 300: 400 movie
// pixels across 800 screen pixels.
void Root::logicalToScreenInternal(Point& point) const {
    float frameWidth = 0;
    float frameHeight = 0;
    getOrientedFrameSize(&frameWidth, &frameHeight);
    const Area& b = m_bounds;
    const Area& v = m_viewport;
    const float kx = v.width / b.width;
    const float ky = v.height / b.height;
    const float ox = (b.x - v.x) / (b.width / frameWidth);
    const float oy = (b.y - v.y) / (b.height / frameHeight);
    const Point p = point;
    if ((getOrientation() & 1) == 0) {
        point.m_x = kx * p.m_x - ox;
        point.m_y = ky * p.m_y - oy;
    } else {
        // On a quarter turn the movie's x runs along the screen's y, so the factors and offsets
        // change places.
        point.m_x = ky * p.m_x - oy;
        point.m_y = kx * p.m_y - ox;
    }
}

void Root::screenToLogical(Point& point) const {
    // The source is copied because the result is written into the same point.
    const Point p = point;
    m_screenToLogical.transform(&point, p);
}

// Inverts the placement of the frame: a screen point loses the corner of the bounds, then is
// divided by the scale. With bounds at x = 200, 400 wide, and a frame 200 wide, sx is 2 and screen
// x = 300 becomes (300 - 200) / 2 = 50. It has to run again whenever the bounds or the frame size
// change.
void Root::updateMatrices() {
    float frameWidth = 0;
    float frameHeight = 0;
    getOrientedFrameSize(&frameWidth, &frameHeight);
    const float sx = m_bounds.width / frameWidth;
    const float sy = m_bounds.height / frameHeight;
    Matrix translation;
    Matrix scale;
    if ((getOrientation() & 1) == 0) {
        translation = Matrix(1, 0, -m_bounds.x, 0, 1, -m_bounds.y);
        scale = Matrix(1 / sx, 0, 0, 0, 1 / sy, 0);
    } else {
        translation = Matrix(1, 0, -m_bounds.y, 0, 1, -m_bounds.x);
        scale = Matrix(1 / sy, 0, 0, 0, 1 / sx, 0);
    }
    m_screenToLogical.setIdentity();
    // The order matters: the translation is in screen pixels, so it must act on the point before
    // the scale does.
    m_screenToLogical.concatenate(scale);
    m_screenToLogical.concatenate(translation);
}

void Root::setDisplayViewport(float x, float y, float width, float height, ScaleMode mode) {
    const Area viewport(x, y, width, height);
    if (viewport == m_viewport) return;
    // Stored before the bounds are set, because publishViewport reads it from within that call.
    m_viewport = viewport;
    setDisplayBounds(x, y, width, height, mode);

    Player* player = getPlayer();
    if (!player || !player->isAS3()) return;
    ASObject* stage = getStage();
    if (!stage) return;
    static const String s_resize("resize");
    // The cast holds because getStage returns only display objects for an ActionScript 3 player.
    if (ASEvent* event = player->getAS3Engine().getEvent(s_resize)) static_cast<Character*>(stage)->dispatchEvent(event);
}

void Root::setDisplayBounds(float x, float y, float width, float height, ScaleMode mode) {
    m_scaleMode = mode;
    setDisplayBounds(x, y, width, height);
}

void Root::setDisplayBounds(float x, float y, float width, float height) {
    // Keeps the divisions below from meeting a zero side; the previous bounds stay.
    if (isFrameEmpty()) return;
    float frameWidth = 0;
    float frameHeight = 0;
    getOrientedFrameSize(&frameWidth, &frameHeight);
    const float sx = width / frameWidth;
    const float sy = height / frameHeight;
    // Below 1 the rectangle is wider in proportion than the frame, above 1 it is taller. Exact fit
    // uses the rectangle as it is.
    const float r = sy / sx;

    switch (m_scaleMode) {
    case SCALE_NOBORDER:
        // The short side grows until the frame covers the rectangle. A 200 x 200 frame in 800 x
        // 400 gives r = 0.5 and e = 400, so the bounds become 800 x 800 from y = -200, overflowing
        // equally at top and bottom.
        if (r < 1) {
            const float e = height / r - height;
            y -= e / 2;
            height += e;
        } else {
            const float e = width * r - width;
            x -= e / 2;
            width += e;
        }
        break;
    case SCALE_SHOWALL:
        if (r < 1) {
            // e is not positive: the frame is narrower than the rectangle.
            const float e = width * r - width;
            // A 200 x 200 frame in 800 x 400 gives e = -400 and a width of 400. The frame starts
            // at x = 200 when centred, 0 with ALIGN_LEFT and 400 with ALIGN_RIGHT; left wins if
            // both bits are set.
            if (!(m_alignMode & ALIGN_LEFT)) x -= (m_alignMode & ALIGN_RIGHT) ? e : e / 2;
            width += e;
        } else {
            const float e = height / r - height;
            // The same vertically, with e again zero or negative; top wins over bottom.
            if (!(m_alignMode & ALIGN_TOP)) y -= (m_alignMode & ALIGN_BOTTOM) ? e : e / 2;
            height += e;
        }
        break;
    case SCALE_NOSCALE: {
        const Rect frame = getFrameRect();
        // The frame keeps its own size at the rectangle's corner, and the align bits play no part.
        width = frame.width();
        height = frame.height();
        break;
    }
    default:
        break;
    }

    const Area bounds(x, y, width, height);
    if (bounds == m_bounds) return;
    m_bounds = bounds;
    // Exact fit can scale the axes differently; the larger factor counts, so 800 x 400 for a 200 x
    // 200 frame gives 4.
    m_pixelScale = std::fmax(width / frameWidth, height / frameHeight);
    updateMatrices();
    // Needs the matrix just rebuilt, since it converts the viewport through screenToLogical.
    publishViewport();
}

void Root::setAlignMode(int alignMode) {
    m_alignMode = alignMode;
    setDisplayBounds(m_bounds.x, m_bounds.y, m_bounds.width, m_bounds.height);
}

void Root::publishViewport() {
    Player* player = getPlayer();
    if (!player || player->isAS3()) return;
    ASObject* global = player->getGlobal();
    if (!global) return;
    Point topLeft(0, 0);
    // The far corner of the viewport can lie outside the frame. With an 800 x 400 viewport at the
    // origin and a 200 x 200 frame centred by show-all, x runs from -100 to 300 and y from 0 to
    // 200.
    Point bottomRight(m_viewport.x + m_viewport.width, m_viewport.y + m_viewport.height);
    screenToLogical(topLeft);
    screenToLogical(bottomRight);

    // Each change publishes a new object, so a script that kept the earlier one still sees its old
    // numbers.
    ASObject* viewport = new ASObject(player);
    static const StringI s_xMin("xMin");
    static const StringI s_yMin("yMin");
    static const StringI s_xMax("xMax");
    static const StringI s_yMax("yMax");
    static const StringI s_viewport("Viewport");
    viewport->setMemberByName(s_xMin, ASValue(double(topLeft.m_x)));
    viewport->setMemberByName(s_yMin, ASValue(double(topLeft.m_y)));
    viewport->setMemberByName(s_xMax, ASValue(double(bottomRight.m_x)));
    viewport->setMemberByName(s_yMax, ASValue(double(bottomRight.m_y)));
    global->setMemberByName(s_viewport, ASValue(viewport));
}

}  // namespace swf
