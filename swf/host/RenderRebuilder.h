#pragma once
// Restores the Flash renderer's GL objects after the GL context was recreated: the engine
// posts "event_come_to_foreground" once it has reloaded its own shaders and textures, and
// the rebuilder then has the render handler rebuild its programs. One instance at a time,
// living exactly as long as the render handler.

#include "platform/engine/Ref.h"

namespace swf {

class RenderHandler;

class RenderRebuilder : public engine::Ref {
public:
    explicit RenderRebuilder(RenderHandler* handler);
    ~RenderRebuilder() override;

    void listenBackToForeground(engine::Ref* object);

    // The instance of the live handler, or null.
    static RenderRebuilder* instance();

private:
    RenderHandler* m_handler;
};

// Makes the instance for the handler (the handler's constructor calls it).
void setupRebuildRender(RenderHandler* handler);
// Deletes the instance (the handler's destructor calls it).
void unInstallRebuildRender();

}  // namespace swf
