#include "ui/html/HtmlCtrl.h"

#include <climits>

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

void HtmlCtrl::draw(Visitor& visitor) {
    if (m_dirty && m_page) {
        m_dirty = false;
        m_renderer->setColor(HtmlColor(m_displayedColor.r, m_displayedColor.g, m_displayedColor.b, m_displayedOpacity));
        clearTextures();
        m_page->draw(0, INT_MAX);
    }
    if (m_atlases.empty()) return;
    GLProgram* program = ShaderCache::getInstance()->programForKey(ShaderCache::kPositionTextureColor);
    if (!program) return;
    program->use();
    program->setMvp(visitor.mvp());
    for (TextureAtlas* atlas : m_atlases) {
        if (atlas->getTexture()->hasPremultipliedAlpha())
            gl::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else
            gl::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        atlas->drawQuads();
    }
}
