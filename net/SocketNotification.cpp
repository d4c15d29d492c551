#include "net/SocketNotification.h"

namespace {

// Made at load time and kept to the end of the process.
const Poco::Net::Socket gNullSocket;

}  // namespace

const Poco::Net::Socket& SocketNotification::nullSocket() { return gNullSocket; }
