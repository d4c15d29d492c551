/*
 * Passes the reports of the engine's ScrollView on to Lua functions: each setter swaps a handler
 * reference in its slot, each report calls its slot's handler when there is one, and the
 * destructor gives the references back.
 */
#include "ui/lua/LuaScrollViewWrapper.h"

#include "platform/engine/ScriptEngine.h"
#include "ui/lua/ScriptHandlerCall.h"

namespace {
constexpr const char* kViewType = "ScrollView";
}  // namespace

LuaScrollViewWrapper* LuaScrollViewWrapper::create() {
    auto* wrapper = new LuaScrollViewWrapper;
    // Nothing holds the wrapper yet, so the caller has to retain it before the autorelease pool
    // drains.
    wrapper->autorelease();
    return wrapper;
}

LuaScrollViewWrapper::~LuaScrollViewWrapper() {
    engine::releaseScriptHandler(m_moveStartHandler);
    engine::releaseScriptHandler(m_scrollHandler);
    engine::releaseScriptHandler(m_zoomHandler);
    engine::releaseScriptHandler(m_moveEndHandler);
}

void LuaScrollViewWrapper::setScrollFunc(int handler) { replaceScriptHandler(m_scrollHandler, handler); }
void LuaScrollViewWrapper::setZoomFunc(int handler) { replaceScriptHandler(m_zoomHandler, handler); }
void LuaScrollViewWrapper::setMoveStartFunc(int handler) { replaceScriptHandler(m_moveStartHandler, handler); }
void LuaScrollViewWrapper::setMoveEndFunc(int handler) { replaceScriptHandler(m_moveEndHandler, handler); }

void LuaScrollViewWrapper::scrollViewDidScroll(engine::ScrollView* view) {
    if (m_scrollHandler) callScriptHandler(m_scrollHandler, view, kViewType);
}

void LuaScrollViewWrapper::scrollViewDidZoom(engine::ScrollView* view) {
    if (m_zoomHandler) callScriptHandler(m_zoomHandler, view, kViewType);
}

void LuaScrollViewWrapper::scrollViewMoveStart(engine::ScrollView* view) {
    if (m_moveStartHandler) callScriptHandler(m_moveStartHandler, view, kViewType);
}

bool LuaScrollViewWrapper::scrollViewMoveEnd(engine::ScrollView* view) {
    // The short circuit keeps a call with reference 0 from being made. This differs from
    // LuaContainerLayerWrapper, which answers true when no handler is set, so the two must not be
    // merged without keeping both defaults.
    return m_moveEndHandler && callScriptHandler(m_moveEndHandler, view, kViewType) != 0;
}
