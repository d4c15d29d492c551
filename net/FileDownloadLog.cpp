/*
 * Turns downloader events and response headers into text and passes it to the engine's log.
 */
#include "net/FileDownloadLog.h"

#include <Poco/Net/HTTPResponse.h>

#include <cstdarg>
#include <cstdio>
#include <sstream>

#include "net/LogRedaction.h"
#include "platform/engine/Log.h"

namespace filedownload {

void log(const std::string& text) { engine::printLogText(text.c_str()); }

std::string format(const char* format, ...) {
    // vsnprintf writes at most 2047 characters and the closing zero, so longer text is cut short.
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string headerDump(const Poco::Net::HTTPResponse& response) {
    std::ostringstream out;
    response.write(out);
    return redactHeaderText(out.str());
}

}  // namespace filedownload
