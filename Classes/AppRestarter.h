#pragma once
// Runs the in-process restart at the frame after it was asked for: the Lua state cannot
// be closed from inside a call that runs on it.

#include "platform/engine/Ref.h"

class AppRestarter : public engine::Ref {
public:
    // Schedules the restart for the next frame; a second request before it is ignored.
    static void request();

    void update(float dt) override;

private:
    void _restart();
};
