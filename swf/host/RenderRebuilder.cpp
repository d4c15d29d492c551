/*
 * Observes the foreground notification and answers it by having the render handler rebuild, with
 * one global instance that setup replaces and uninstall releases.
 */
#include "swf/host/RenderRebuilder.h"

#include "platform/engine/NotificationCenter.h"
#include "swf/runtime/RenderHandler.h"

namespace swf {

namespace {

const char* const kForeground = "event_come_to_foreground";
RenderRebuilder* s_rebuilder = nullptr;

}  // namespace

RenderRebuilder::RenderRebuilder(RenderHandler* handler) : m_handler(handler) {
    engine::NotificationCenter::getInstance()->addObserver(
        this, kForeground, [this](engine::Ref* object) { listenBackToForeground(object); });
}

// The observer's lambda captures this, so it must not outlast the object.
RenderRebuilder::~RenderRebuilder() { engine::NotificationCenter::getInstance()->removeObserver(this, kForeground); }

void RenderRebuilder::listenBackToForeground(engine::Ref*) {
    if (m_handler) m_handler->rebuild();
}

RenderRebuilder* RenderRebuilder::instance() { return s_rebuilder; }

void setupRebuildRender(RenderHandler* handler) {
    // The old instance goes first, so two never observe together.
    unInstallRebuildRender();
    s_rebuilder = new RenderRebuilder(handler);
}

void unInstallRebuildRender() {
    if (!s_rebuilder) return;
    RenderRebuilder* rebuilder = s_rebuilder;
    // Cleared before the release, so instance() no longer returns an object being destroyed.
    s_rebuilder = nullptr;
    rebuilder->release();
}

}  // namespace swf
