#pragma once
// Log lines of the multi-block downloader. They carry URLs and server text, so every line
// reaches the engine's log as finished text, never as a format; header dumps and URLs go
// through the log redaction first.

#include <string>

namespace Poco {
namespace Net {
class HTTPResponse;
}
}  // namespace Poco

namespace filedownload {

void log(const std::string& text);
// printf-style into a string (the result is logged with log()).
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The whole response header as HTTPResponse writes it, secrets redacted.
std::string headerDump(const Poco::Net::HTTPResponse& response);

}  // namespace filedownload
