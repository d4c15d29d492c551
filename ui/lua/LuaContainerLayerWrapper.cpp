/*
 * Passes the reports of a ContainerLayer on to Lua functions: each setter swaps a handler
 * reference in its slot, each report calls its slot's handler when there is one, and the
 * destructor gives the references back.
 */
#include "ui/lua/LuaContainerLayerWrapper.h"

#include "platform/engine/ScriptEngine.h"
#include "ui/lua/ScriptHandlerCall.h"
#include "ui/widgets/ContainerLayer.h"

namespace {
constexpr const char* kLayerType = "ContainerLayer";
}  // namespace

LuaContainerLayerWrapper* LuaContainerLayerWrapper::create() {
    auto* wrapper = new LuaContainerLayerWrapper;
    // The caller has to retain the wrapper, for example by putting it in a dictionary, before the
    // autorelease pool drains.
    wrapper->autorelease();
    return wrapper;
}

LuaContainerLayerWrapper::~LuaContainerLayerWrapper() {
    engine::releaseScriptHandler(m_scrollHandler);
    engine::releaseScriptHandler(m_zoomHandler);
    engine::releaseScriptHandler(m_moveEndHandler);
}

void LuaContainerLayerWrapper::setScrollFunc(int handler) { replaceScriptHandler(m_scrollHandler, handler); }
void LuaContainerLayerWrapper::setZoomFunc(int handler) { replaceScriptHandler(m_zoomHandler, handler); }
void LuaContainerLayerWrapper::setMoveEndFunc(int handler) { replaceScriptHandler(m_moveEndHandler, handler); }

void LuaContainerLayerWrapper::scrollViewDidScroll(ContainerLayer* layer) {
    if (m_scrollHandler) callScriptHandler(m_scrollHandler, layer, kLayerType);
}

void LuaContainerLayerWrapper::scrollViewDidZoom(ContainerLayer* layer) {
    if (m_zoomHandler) callScriptHandler(m_zoomHandler, layer, kLayerType);
}

bool LuaContainerLayerWrapper::scrollViewMoveEnd(ContainerLayer* layer) {
    if (!m_moveEndHandler) return true;
    // The answer decides whether the layer flings. A handler that returns nil, false or 0 stops
    // the content where the finger left it, and so does a closed script state.
    return callScriptHandler(m_moveEndHandler, layer, kLayerType) != 0;
}
