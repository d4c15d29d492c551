/*
 * Parses the header as a signed 64-bit number and folds negative values into -1 as well, while 0
 * remains a real length.
 */
#include "net/ResponseLength.h"

#include <Poco/Net/HTTPResponse.h>
#include <Poco/NumberParser.h>

int64_t responseContentLength(const Poco::Net::HTTPResponse& response) {
    if (!response.has(Poco::Net::HTTPMessage::CONTENT_LENGTH)) return -1;
    Poco::Int64 length = -1;
    if (!Poco::NumberParser::tryParse64(response.get(Poco::Net::HTTPMessage::CONTENT_LENGTH), length)) return -1;
    return length < 0 ? -1 : length;
}
