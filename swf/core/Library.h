#pragma once
// Start and end of the player library. initialize records the host, creates and opens the
// renderer, builds the standard name tables and the default player context; a second call
// while a context exists changes nothing. finalize tears all of it down in a fixed order
// but keeps the host pointer, so a later initialize starts afresh.

#include "swf/core/InitializationParameters.h"

namespace swf {

class HostInterface;
class PlayerContext;

void initialize(const InitializationParameters& params);
void finalize();

// A new context (count 0) with glyph providers made from the parameters.
PlayerContext* createContext(const InitializationParameters& params);
// Destroys a context whatever its reference count; null is ignored.
void destroyContext(PlayerContext* context);

PlayerContext* getDefaultContext();
HostInterface* getHostInterface();
const char* getSwfVersion();

}  // namespace swf
