/*
 * Runs the player library on the engine's shared GL view for the lifetime of one object.
 * Construction sizes the view, swaps the library services, initialises the library and takes its
 * render handler; destruction undoes this. A frame goes beginFrame, drawing through the handler,
 * endFrame, then a read of the view's pixels.
 */
#include "tests/support/swf/GlesStage.h"

#include <GLES2/gl2.h>

#include "platform/engine/GLView.h"
#include "platform/engine/TextureCache.h"
#include "swf/core/Library.h"
#include "swf/host/CTextureManager.h"
#include "swf/host/EngineServices.h"
#include "swf/runtime/RenderHandler.h"

namespace testsupport {

GlesStage::GlesStage(swf::RenderHandler* (*factory)(const swf::InitializationParameters&), int glyphAtlasSize) {
    view = engine::GLView::sharedView();
    // Returning here leaves m_handler null, so ready() answers false and the destructor has
    // nothing to undo.
    if (!view->isReady()) return;
    view->setFrameSize(kSize, kSize);
    view->setDesignResolutionSize(kSize, kSize, engine::ResolutionPolicy::ExactFit);
    view->makeCurrent();
    // Copied before the install below replaces them, because the destructor restores this copy.
    m_savedServices = swf::getLibraryServices();
    swf::installEngineServices();
    if (factory) {
        swf::LibraryServices services = swf::getLibraryServices();
        services.createRenderHandler = factory;
        swf::setLibraryServices(services);
    }
    swf::InitializationParameters params;
    params.m_hostInterface = CTextureManager::sharedManager();
    params.m_glyphTextureWidth = glyphAtlasSize;
    params.m_glyphTextureHeight = glyphAtlasSize;
    swf::initialize(params);
    // The cast is unchecked, so a given factory must return a render_handler_gles2 or a class
    // derived from it.
    m_handler = static_cast<swf::render_handler_gles2*>(swf::getRenderHandler());
}

GlesStage::~GlesStage() {
    if (!view || !view->isReady()) return;
    swf::finalize();
    swf::setLibraryServices(m_savedServices);
    engine::TextureCache::purgeSharedTextureCache();
}

void GlesStage::beginFrame(const swf::Color& background) {
    view->makeCurrent();
    glClearColor(background.m_r / 255.0f, background.m_g / 255.0f, background.m_b / 255.0f, background.m_a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    m_handler->setBlendMode(swf::BlendMode::NORMAL);
    m_handler->beginDisplay(background, 0, 0, kSize, kSize, 0, kSize, 0, kSize);
}

void GlesStage::endFrame() { m_handler->endDisplay(); }

std::vector<uint8_t> GlesStage::pixels() const { return view->readPixels(); }

std::vector<int> GlesStage::pixel(int x, int y) const {
    std::vector<uint8_t> rgba = view->readPixels();
    // With 4 bytes a pixel, x 3 and y 2 start at byte (2 * 200 + 3) * 4 = 1612.
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * kSize + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace testsupport
