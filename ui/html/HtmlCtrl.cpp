/*
 * setText() turns markup into a laid out page, and redraw() turns the page into textured quads in
 * m_atlases. Each frame, draw() works out which page area can show, calls redraw() if the node is
 * dirty or that area has left m_drawnArea, and then draws the atlases with one shader program.
 * initWithText() has to come first, since it makes the page and the renderer. The renderer is
 * given a pointer to m_atlases, so both work on the same list.
 */
#include "ui/html/HtmlCtrl.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/engine/GLProgram.h"
#include "platform/engine/GLStateCache.h"
#include "ui/html/HtmlNumbers.h"
#include "ui/html/HtmlPage.h"
#include "ui/html/HtmlWindowRenderer.h"

using namespace engine;

HtmlCtrl* HtmlCtrl::create(const char* text) {
    auto* ctrl = new HtmlCtrl;
    ctrl->initWithText(text);
    ctrl->autorelease();
    return ctrl;
}

HtmlCtrl::~HtmlCtrl() { destroyPage(); }

void HtmlCtrl::destroyPage() {
    // The page was given the renderer's pointer, so it is deleted before the renderer. Nulling
    // both lets initWithText() run again and keeps the null checks elsewhere valid.
    clearTextures();
    delete m_page;
    m_page = nullptr;
    delete m_renderer;
    m_renderer = nullptr;
}

bool HtmlCtrl::initWithText(const char* text) {
    destroyPage();
    m_page = new HtmlPage;
    m_renderer = new HtmlWindowRenderer(this, &m_atlases);
    m_page->setRenderInterface(m_renderer);
    m_page->setDefaultFont("Helvetica-Bold", HtmlColor(255, 255, 255, 255));
    m_page->setErrorInfoFont("Helvetica-Bold", HtmlColor(255, 0, 0, 255));
    if (!text) return true;
    // setText() takes the layout width from the content size, so this large size must be set
    // first; the page's measured size replaces it afterwards.
    setContentSize(Size(100000, 100000));
    setText(text);
    setContentSize(Size(static_cast<float>(m_page->getWidth()), static_cast<float>(m_page->getHeight())));
    setAnchorPoint(Point(0.5f, 0.5f));
    return true;
}

// The text's lua tags run script functions, which may let go of this node: it stays alive
// until the call is over.
void HtmlCtrl::setText(const std::string& text) {
    if (!m_page) return;
    retain();
    m_text = text;
    m_page->setSource(text);
    // The page needs its source and width before layout; a fractional content width is cut to
    // whole units.
    m_page->setPageWidth(truncToInt(getContentSize().width));
    m_page->layout(m_autoBreak);
    m_dirty = true;
    release();
}

int HtmlCtrl::getWidth() const { return m_page ? m_page->getWidth() : 0; }

int HtmlCtrl::getHeight() const { return m_page ? m_page->getHeight() : 0; }

void HtmlCtrl::clearTextures() {
    for (TextureAtlas* atlas : m_atlases) atlas->release();
    m_atlases.clear();
}

void HtmlCtrl::setColor(const Color3B& color) {
    NodeRGBA::setColor(color);
    // The displayed colour is handed to the renderer in redraw(), so a change shows only once the
    // atlases are made again.
    m_dirty = true;
}

void HtmlCtrl::setOpacity(uint8_t opacity) {
    NodeRGBA::setOpacity(opacity);
    m_dirty = true;
}

void HtmlCtrl::updateDisplayedColor(const Color3B& parentColor) {
    NodeRGBA::updateDisplayedColor(parentColor);
    m_dirty = true;
}

void HtmlCtrl::updateDisplayedOpacity(uint8_t parentOpacity) {
    NodeRGBA::updateDisplayedOpacity(parentOpacity);
    m_dirty = true;
}

namespace {

// The least margin drawn around what shows, in points.
constexpr double kMinMargin = 32;

}  // namespace

bool HtmlCtrl::visiblePageArea(const Visitor& visitor, HtmlPageArea& area) const {
    Mat4 mvp = visitor.mvp();
    float det = mvp.m[0] * mvp.m[5] - mvp.m[1] * mvp.m[4];
    // A zero determinant means the transform flattens the page to a line or point: nothing can
    // show and there is no inverse to take below.
    if (!std::isfinite(det) || det == 0) return false;
    float x0 = -1, y0 = -1, x1 = 1, y1 = 1;
    if (glIsEnabled(GL_SCISSOR_TEST)) {
        GLint viewport[4] = {0, 0, 0, 0}, box[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_SCISSOR_BOX, box);
        if (viewport[2] <= 0 || viewport[3] <= 0) return false;
        // Window pixels to the clip range -1 to 1: in a viewport starting at 0 and 200 wide, pixel
        // 150 gives 0.5.
        auto ndcX = [&](GLint px) { return static_cast<float>(px - viewport[0]) * 2 / static_cast<float>(viewport[2]) - 1; };
        auto ndcY = [&](GLint py) { return static_cast<float>(py - viewport[1]) * 2 / static_cast<float>(viewport[3]) - 1; };
        x0 = std::max(x0, ndcX(box[0]));
        x1 = std::min(x1, ndcX(box[0] + box[2]));
        y0 = std::max(y0, ndcY(box[1]));
        y1 = std::min(y1, ndcY(box[1] + box[3]));
        // Written as a negation so that NaN is rejected along with an empty overlap.
        if (!(x0 < x1 && y0 < y1)) return false;
    }
    Mat4 inverse = mvp.inverseAffine();
    // All four corners are needed because the node may be rotated; their bounding box then covers
    // somewhat more than what shows.
    const Point corners[4] = {inverse.transformPoint(Point(x0, y0)), inverse.transformPoint(Point(x1, y0)),
                              inverse.transformPoint(Point(x0, y1)), inverse.transformPoint(Point(x1, y1))};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Point& p : corners) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    area = m_renderer->pageAreaOf(Rect(minX, minY, maxX - minX, maxY - minY));
    return !area.isEmpty();
}

// Cells outside the drawn band get no texture; the renderer leaves out those beside it.
void HtmlCtrl::redraw(const HtmlPageArea* visible) {
    // Cleared before drawing, so a change made while the page draws marks the node dirty again.
    m_dirty = false;
    m_renderer->setColor(HtmlColor(m_displayedColor.r, m_displayedColor.g, m_displayedColor.b, m_displayedOpacity));
    clearTextures();
    HtmlPageArea band;
    // Half the visible size on each side, but at least kMinMargin: an area 400 by 40 grows by 200
    // left and right and by 32 above and below.
    if (visible)
        band = visible->grownBy(std::max((visible->right - visible->left) / 2, kMinMargin),
                                std::max((visible->bottom - visible->top) / 2, kMinMargin));
    m_drawnArea = band;
    m_renderer->setDrawArea(band);
    // floor and ceil round the band outwards: 10.4 to 50.2 becomes 10 to 51, so partly covered
    // rows are included.
    if (band.isEmpty())
        m_page->draw(INT_MAX, INT_MIN);  // nothing is drawn; script nodes are still placed
    else
        m_page->draw(truncToInt(std::floor(band.top)), truncToInt(std::ceil(band.bottom)));
}

void HtmlCtrl::draw(Visitor& visitor) {
    if (!m_page) return;
    HtmlPageArea visible;
    bool shows = visiblePageArea(visitor, visible);
    // A dirty node redraws even when hidden. A clean one keeps its atlases while hidden or while
    // scrolling stays within the margin.
    if (m_dirty || (shows && !m_drawnArea.contains(visible))) redraw(shows ? &visible : nullptr);
    if (m_atlases.empty()) return;
    GLProgram* program = ShaderCache::getInstance()->programForKey(ShaderCache::kPositionTextureColor);
    if (!program) return;
    program->use();
    program->setMvp(visitor.mvp());
    // Premultiplied textures already carry alpha in their colour, so multiplying by source alpha
    // again would darken their edges.
    for (TextureAtlas* atlas : m_atlases) {
        if (atlas->getTexture()->hasPremultipliedAlpha())
            gl::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else
            gl::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        atlas->drawQuads();
    }
}
