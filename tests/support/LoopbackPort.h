#pragma once
// Loopback ports for peers started by tests.

#include <cstdint>

namespace testsupport {

// A port the system hands out for 127.0.0.1 right now; nothing listens on it once this
// returns (for peers that cannot bind port 0 themselves, and for refused connects).
uint16_t freeLoopbackPort();
// True when something accepts connections on 127.0.0.1:port.
bool acceptsConnections(uint16_t port);

}  // namespace testsupport
