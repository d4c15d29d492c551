#pragma once
// The player's render back end as the library start-up and shutdown see it: one handler
// for the whole library, made by the back end's factory, opened once and deleted by
// finalize. Drawing operations are declared by the back end's own interface.

#include "swf/core/Memory.h"

namespace swf {

class RenderHandler {
public:
    SWF_PLAYER_ALLOCATED

    virtual ~RenderHandler();
    // Prepares the back end's resources (called once, right after creation).
    virtual void open() = 0;
};

// The library's handler; null before initialize, after finalize and when no back end is
// installed.
RenderHandler* getRenderHandler();

}  // namespace swf
