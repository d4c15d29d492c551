#pragma once
// The Content-Length a server announced: -1 when it is missing and also when it is no
// number (the header is the server's text; reading it never throws).

#include <cstdint>

namespace Poco {
namespace Net {
class HTTPResponse;
}
}  // namespace Poco

int64_t responseContentLength(const Poco::Net::HTTPResponse& response);
